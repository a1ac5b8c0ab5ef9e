#pragma once
// The live connection behind an Exchange, for the one handler (the WebSocket
// action) that takes the socket over. Including this pulls in Beast.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace http {

struct Connection {
  boost::asio::ip::tcp::socket& socket;
  const boost::beast::http::request<boost::beast::http::string_body>& raw;
  // The port being served, for same-origin checks.
  int64_t port;
  // Set by a handler that has taken the socket over: the server writes nothing more.
  bool taken = false;
};

}  // namespace http
