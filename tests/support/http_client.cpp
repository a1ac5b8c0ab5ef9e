/*
 * Blocking HTTP/1.1 client built on Boost.Beast for tests that talk to a service on 127.0.0.1.
 * Http opens a fresh io_context and socket for each call, writes one request, reads one response
 * and copies it into an HttpReply. Get and PostForm are shorthands for Http. RawExchange skips
 * HTTP framing: it sends arbitrary bytes and collects everything that comes back until the peer
 * closes. Failures of the exchange come back as text in reply.error rather than as thrown
 * exceptions.
 */
#include "support/http_client.h"

#include <algorithm>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace testing_support {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;

HttpReply Http(int64_t port, const HttpCall& call) {
  HttpReply reply;
  try {
    asio::io_context ioc;
    tcp::socket socket(ioc);
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
    // The 11 is HTTP version 1.1, encoded as major*10+minor. call.method is mapped to a Beast verb
    // by its name.
    bhttp::request<bhttp::string_body> req{bhttp::string_to_verb(call.method), call.target, 11};
    bool hasHost = false;
    for (const auto& [k, v] : call.headers) {
      req.set(k, v);
      std::string lower = k;
      // Header names are compared in lower case, so a caller's "HOST" or "host" suppresses the
      // default Host header below.
      std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
      hasHost = hasHost || lower == "host";
    }
    if (!hasHost) req.set(bhttp::field::host, "127.0.0.1:" + std::to_string(port));
    req.body() = call.body;
    // This fills in the length headers to match the body just assigned, so callers never set
    // Content-Length themselves.
    req.prepare_payload();
    bhttp::write(socket, req);
    beast::flat_buffer buffer;
    bhttp::response_parser<bhttp::string_body> parser;
    // The body limit is raised to 256 MiB so that tests with large response bodies do not fail on
    // the parser's smaller default.
    parser.body_limit(256 * 1024 * 1024);
    bhttp::read(socket, buffer, parser);
    auto& res = parser.get();
    reply.status = static_cast<int>(res.result_int());
    for (const auto& f : res) {
      std::string name(f.name_string());
      std::transform(name.begin(), name.end(), name.begin(), ::tolower);
      // Names are lower-cased to serve as map keys, so a header that repeats keeps only its last
      // value.
      reply.headers[name] = std::string(f.value());
    }
    reply.body = res.body();
  } catch (const std::exception& e) {
    // Connect, write, read and parse errors all end here. Fields filled before the failure, such
    // as status, stay set.
    reply.error = e.what();
  }
  return reply;
}

HttpReply Get(int64_t port, const std::string& target) { return Http(port, HttpCall{"GET", target, {}, ""}); }

HttpReply PostForm(int64_t port, const std::string& target, const std::string& body) {
  return Http(port, HttpCall{"POST", target, {{"Content-Type", "application/x-www-form-urlencoded"}}, body});
}

std::string RawExchange(int64_t port, const std::string& bytes) {
  std::string out;
  try {
    asio::io_context ioc;
    tcp::socket socket(ioc);
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
    asio::write(socket, asio::buffer(bytes));
    beast::error_code ec;
    char buf[4096];
    for (;;) {
      // Reading stops on the first error, including end-of-stream when the peer closes. Bytes read
      // before that stay in out, and a failed connect yields an empty string.
      size_t n = socket.read_some(asio::buffer(buf), ec);
      if (ec) break;
      out.append(buf, n);
    }
  } catch (const std::exception&) {
  }
  return out;
}

}  // namespace testing_support
