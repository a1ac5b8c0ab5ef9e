/*
 * Keeps a Beast WebSocket stream and its io_context behind Impl, so the header shows no Boost
 * types. Every call here blocks. Open must succeed before Read, the writes, Ping or Close are
 * used, and a failing call stores its message for error().
 */
#include "support/ws_client.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace testing_support {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct WsClient::Impl {
  asio::io_context ioc;
  websocket::stream<tcp::socket> ws{ioc};
};

WsClient::WsClient() : impl_(std::make_unique<Impl>()) {}
WsClient::~WsClient() = default;

bool WsClient::Open(int64_t port, const std::string& target, const std::string& origin) {
  beast::error_code ec;
  impl_->ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)), ec);
  if (ec) {
    error_ = ec.message();
    return false;
  }
  if (!origin.empty()) {
    // The decorator adds Origin to the handshake request, so it has to be set before handshake. An
    // empty origin adds no header here.
    impl_->ws.set_option(websocket::stream_base::decorator(
        [origin](websocket::request_type& req) { req.set(beast::http::field::origin, origin); }));
  }
  // The Host value is the same loopback address and port that was connected to.
  impl_->ws.handshake("127.0.0.1:" + std::to_string(port), target, ec);
  if (ec) {
    error_ = ec.message();
    return false;
  }
  return true;
}

bool WsClient::Read(WsMessage& out) {
  beast::flat_buffer buffer;
  beast::error_code ec;
  impl_->ws.read(buffer, ec);
  if (ec) {
    error_ = ec.message();
    return false;
  }
  // got_text tells whether the message just read was text. The buffer holds the whole message, not
  // one frame.
  out.text = impl_->ws.got_text();
  out.data = beast::buffers_to_string(buffer.data());
  return true;
}

bool WsClient::WriteBinary(const std::string& bytes) {
  beast::error_code ec;
  impl_->ws.binary(true);
  impl_->ws.write(asio::buffer(bytes), ec);
  if (ec) error_ = ec.message();
  return !ec;
}

bool WsClient::WriteText(const std::string& text) {
  beast::error_code ec;
  impl_->ws.text(true);
  impl_->ws.write(asio::buffer(text), ec);
  if (ec) error_ = ec.message();
  return !ec;
}

bool WsClient::Ping() {
  beast::error_code ec;
  impl_->ws.ping({}, ec);
  if (ec) error_ = ec.message();
  return !ec;
}

void WsClient::Close() {
  beast::error_code ec;
  impl_->ws.close(websocket::close_code::normal, ec);
}

}  // namespace testing_support
