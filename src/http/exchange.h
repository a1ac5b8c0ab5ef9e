#pragma once
// What a handler sees of one HTTP request and what it answers. Kept free of
// Beast so that handlers compile quickly; the WebSocket action reaches the
// connection itself through connection.h.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method;
  std::string target;  // as sent: path and query
  std::string path;    // percent-decoded path, without the query
  std::string rawQuery;
  Fields headers;      // names as sent
  std::string body;

  // The first header of that name (case-insensitive), or empty text.
  std::string Header(std::string_view name) const;
  // A form value: the body's (url-encoded or multipart, for POST, PUT and PATCH)
  // wins over the query's; of repeated names the first counts; missing is empty.
  std::string FormValue(std::string_view name) const;
  // A value of the URL query only.
  std::string QueryValue(std::string_view name) const;
};

struct Response {
  int status = 200;
  Fields headers;
  std::string body;

  void SetHeader(std::string name, std::string value);
};

struct Connection;  // the live connection, for handlers that take it over

class Exchange {
 public:
  Exchange(const Request& request, Connection* connection) : request_(request), connection_(connection) {}
  const Request& request() const { return request_; }
  Response& response() { return response_; }
  // Null outside a real server (tests that call handlers directly).
  Connection* connection() const { return connection_; }

 private:
  const Request& request_;
  Response response_;
  Connection* connection_;
};

using Handler = std::function<void(Exchange&)>;

}  // namespace http
