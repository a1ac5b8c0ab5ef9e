/*
 * Drives one browser WebSocket on a private single-threaded io_context. Accept and WriteTextNow
 * run synchronously on the caller's thread and must come before StartReading. StartReading then
 * starts the I/O thread, which chains reads. WriteBinary hands each write to that thread and
 * blocks until it completes. Close sets `closing_`, shuts the socket down on the I/O thread, drops
 * the work guard and joins the thread. `closing_` is the shared flag that stops reads, refuses
 * writes and tells `onEnd` who ended the session.
 */
#include "bridge/websocket_session.h"

#include <future>

#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket.hpp>

namespace bridge {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Moves the socket onto this session's own I/O context.
tcp::socket rehome(asio::io_context& ioc, tcp::socket socket) {
  auto protocol = socket.local_endpoint().protocol();
  // release() hands over the native handle and leaves the original socket empty. The protocol from
  // the local endpoint gives the new socket the same address family.
  return tcp::socket(ioc, protocol, socket.release());
}

// Browser input events are a few bytes; anything near this size is not one.
constexpr size_t kMaxMessage = 64 * 1024;

}  // namespace

WebSocketSession::WebSocketSession(tcp::socket socket)
    : work_(asio::make_work_guard(ioc_)), ws_(rehome(ioc_, std::move(socket))) {
  ws_.read_message_max(kMaxMessage);
  ws_.write_buffer_bytes(16384);
  // With auto-fragment off, each message is sent as a single frame.
  ws_.auto_fragment(false);
}

WebSocketSession::~WebSocketSession() { (void)Close(); }

core::Status WebSocketSession::Accept(const beast::http::request<beast::http::string_body>& request) {
  beast::error_code ec;
  ws_.accept(request, ec);
  if (ec) return core::Fail(ec.message());
  return core::Ok();
}

core::Status WebSocketSession::WriteTextNow(const std::string& text) {
  beast::error_code ec;
  ws_.text(true);
  ws_.write(asio::buffer(text), ec);
  if (ec) return core::Fail(ec.message());
  return core::Ok();
}

void WebSocketSession::StartReading(std::function<void(std::span<const uint8_t>)> onMessage,
                                    std::function<void(const boost::system::error_code&, bool)> onEnd) {
  onMessage_ = std::move(onMessage);
  onEnd_ = std::move(onEnd);
  // Posting the first read before the thread starts makes it run on the I/O thread, like every
  // later read.
  asio::post(ioc_, [this] { readNext(); });
  io_ = std::thread([this] { ioc_.run(); });
}

void WebSocketSession::readNext() {
  ws_.async_read(readBuffer_, [this](beast::error_code ec, size_t) {
    if (ec) {
      // `closed` means the peer's close frame was read and Beast has already answered it.
      if (ec == websocket::error::closed) closeFrameSeen_ = true;
      // `closing_` is true here only when Close started the shutdown, which cancels the pending
      // read.
      onEnd_(ec, closing_.load());
      return;
    }
    auto data = readBuffer_.cdata();
    onMessage_(std::span<const uint8_t>(static_cast<const uint8_t*>(data.data()), data.size()));
    // The span given to `onMessage` points into `readBuffer_`, so it is valid only during that
    // call. Consuming the buffer here starts the next message empty.
    readBuffer_.consume(readBuffer_.size());
    if (!closing_) readNext();
  });
}

beast::error_code WebSocketSession::WriteBinary(std::span<const uint8_t> data) {
  // Refuses writes after Close without posting anything.
  if (closing_) return asio::error::operation_aborted;
  std::promise<beast::error_code> done;
  auto result = done.get_future();
  // The by-reference captures stay valid because this call waits in result.get() until set_value
  // runs. For the same reason, this must not be called from the I/O thread (from `onMessage` or
  // `onEnd`): that thread would never reach the handler.
  asio::post(ioc_, [&] {
    // Close may have set `closing_` between the check above and this handler.
    if (closing_) {
      done.set_value(asio::error::operation_aborted);
      return;
    }
    ws_.binary(true);
    ws_.async_write(asio::buffer(data.data(), data.size()),
                    [&](beast::error_code ec, size_t) { done.set_value(ec); });
  });
  return result.get();
}

core::Status WebSocketSession::Close() {
  // A second call returns Ok, such as the destructor's call after an explicit Close.
  if (closed_) return core::Ok();
  closed_ = true;
  closing_ = true;
  beast::error_code ec;
  // The I/O thread exists only after StartReading. Without it, the socket is closed directly on
  // this thread.
  if (io_.joinable()) {
    std::promise<beast::error_code> done;
    auto result = done.get_future();
    asio::post(ioc_, [&] {
      beast::error_code e;
      // Closing the socket on the I/O thread cancels the pending async_read. Its handler then
      // reports to `onEnd` with `closing_` set.
      ws_.next_layer().shutdown(tcp::socket::shutdown_both, e);
      ws_.next_layer().close(e);
      done.set_value(e);
    });
    ec = result.get();
    // Dropping the guard lets run() return once the remaining handlers finish, so join does not
    // wait for ever.
    work_.reset();
    io_.join();
  } else {
    ws_.next_layer().shutdown(tcp::socket::shutdown_both, ec);
    ws_.next_layer().close(ec);
  }
  if (ec) return core::Fail(ec.message());
  return core::Ok();
}

}  // namespace bridge
