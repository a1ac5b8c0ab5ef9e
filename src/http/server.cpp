#include "http/server.h"

#include <chrono>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/url/parse.hpp>

#include "http/connection.h"
#include "http/dispatch.h"

namespace http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using RawRequest = bhttp::request<bhttp::string_body>;
using RawResponse = bhttp::response<bhttp::string_body>;

Request toRequest(const RawRequest& raw, bool& badTarget) {
  Request req;
  req.method = std::string(raw.method_string());
  req.target = std::string(raw.target());
  auto parsed = boost::urls::parse_origin_form(raw.target());
  if (!parsed) {
    badTarget = true;
    return req;
  }
  req.path = parsed->path();
  req.rawQuery = std::string(parsed->encoded_query());
  for (const auto& field : raw) req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  req.body = raw.body();
  return req;
}

RawResponse plain(unsigned version, bhttp::status status, std::string body) {
  RawResponse res{status, version};
  res.set(bhttp::field::content_type, "text/plain; charset=utf-8");
  res.set(bhttp::field::connection, "close");
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

RawResponse toRawResponse(const RawRequest& raw, Response& res) {
  RawResponse out{static_cast<bhttp::status>(res.status), raw.version()};
  for (auto& [k, v] : res.headers) out.set(k, v);
  out.body() = std::move(res.body);
  out.keep_alive(raw.keep_alive());
  out.prepare_payload();
  return out;
}

void writeQuietly(tcp::socket& socket, RawResponse& res) {
  beast::error_code ec;
  bhttp::write(socket, res, ec);
}

void serveConnection(tcp::socket socket, int64_t port) {
  beast::flat_buffer buffer;
  beast::error_code ec;
  for (;;) {
    bhttp::request_parser<bhttp::string_body> parser;
    parser.header_limit(kHeaderLimit);
    parser.body_limit(kBodyLimit);
    bhttp::read(socket, buffer, parser, ec);
    if (ec == bhttp::error::end_of_stream || ec == asio::error::eof || ec == asio::error::connection_reset) break;
    if (ec == bhttp::error::header_limit) {
      auto res = plain(11, bhttp::status::request_header_fields_too_large, "431 request header fields too large\n");
      writeQuietly(socket, res);
      break;
    }
    if (ec == bhttp::error::body_limit) {
      auto res = plain(11, bhttp::status::payload_too_large, "413 request body too large\n");
      writeQuietly(socket, res);
      break;
    }
    if (ec) {
      auto res = plain(11, bhttp::status::bad_request, "400 Bad Request\n");
      writeQuietly(socket, res);
      break;
    }
    const RawRequest& raw = parser.get();
    bool badTarget = false;
    Request req = toRequest(raw, badTarget);
    if (badTarget) {
      auto res = plain(raw.version(), bhttp::status::bad_request, "400 Bad Request\n");
      writeQuietly(socket, res);
      break;
    }
    Connection connection{socket, raw, port};
    Exchange ex(req, &connection);
    Dispatch(ex, port);
    if (connection.taken) return;  // the handler owned the connection and has ended it
    RawResponse res = toRawResponse(raw, ex.response());
    bhttp::write(socket, res, ec);
    if (ec || !res.keep_alive()) break;
  }
  socket.shutdown(tcp::socket::shutdown_send, ec);
}

}  // namespace

core::Status Serve(int64_t port) {
  try {
    asio::io_context ioc{1};
    tcp::endpoint endpoint{asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)};
    tcp::acceptor acceptor{ioc};
    beast::error_code ec;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return core::Fail(fmt::format("listen tcp 127.0.0.1:{}: {}", port, ec.message()));
    for (;;) {
      tcp::socket socket{ioc};
      acceptor.accept(socket, ec);
      if (ec == asio::error::connection_aborted || ec == asio::error::interrupted) continue;
      if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory) {
        // Out of descriptors or memory for a moment: wait for connections to end
        // rather than give up the port.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      if (ec) return core::Fail(fmt::format("accept tcp 127.0.0.1:{}: {}", port, ec.message()));
      try {
        std::thread([s = std::move(socket), port]() mutable {
          try {
            serveConnection(std::move(s), port);
          } catch (const std::exception&) {
            // A failing connection never takes the service down.
          }
        }).detach();
      } catch (const std::system_error&) {
        // No thread to be had right now: this connection is dropped (its socket
        // closes with the lambda), and the listener keeps serving.
      }
    }
  } catch (const std::exception& e) {
    return core::Fail(e.what());
  }
}

}  // namespace http
