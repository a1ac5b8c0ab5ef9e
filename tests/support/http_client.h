#pragma once
// A small blocking HTTP/1.1 client for tests that talk to the real service.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct HttpReply {
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  std::string error;  // set when the exchange itself failed
};

struct HttpCall {
  std::string method = "GET";
  std::string target = "/";
  std::vector<std::pair<std::string, std::string>> headers;  // Host is added unless given
  std::string body;
};

HttpReply Http(int64_t port, const HttpCall& call);
HttpReply Get(int64_t port, const std::string& target);
// A POST with an url-encoded body.
HttpReply PostForm(int64_t port, const std::string& target, const std::string& body);
// Sends raw bytes and returns whatever the service answered until it closed.
std::string RawExchange(int64_t port, const std::string& bytes);

}  // namespace testing_support
