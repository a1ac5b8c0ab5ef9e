#pragma once
// The browser side of one bridge session. All WebSocket operations run on one
// I/O thread, so a write never overlaps another write or the control-frame
// replies (pong, close) that a read makes on its own.

#include <atomic>
#include <functional>
#include <span>
#include <string>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "core/error.h"

namespace bridge {

class WebSocketSession {
 public:
  // Takes over an accepted TCP socket whose upgrade request has been read.
  explicit WebSocketSession(boost::asio::ip::tcp::socket socket);
  ~WebSocketSession();

  // The handshake answer; before the I/O thread starts.
  core::Status Accept(const boost::beast::http::request<boost::beast::http::string_body>& request);
  // A text message, before the I/O thread starts.
  core::Status WriteTextNow(const std::string& text);

  // Starts the I/O thread and reads messages into `onMessage` until an error,
  // which goes to `onEnd` (with `closedByUs` true when Close caused it).
  void StartReading(std::function<void(std::span<const uint8_t>)> onMessage,
                    std::function<void(const boost::system::error_code&, bool closedByUs)> onEnd);
  // One binary message, written on the I/O thread; returns when written.
  boost::system::error_code WriteBinary(std::span<const uint8_t> data);
  // True once the peer's close frame has been read (and answered).
  bool CloseFrameSeen() const { return closeFrameSeen_; }
  // Closes the connection at once, without a close frame, and stops the I/O thread.
  core::Status Close();

 private:
  void readNext();

  boost::asio::io_context ioc_{1};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  boost::beast::flat_buffer readBuffer_;
  std::function<void(std::span<const uint8_t>)> onMessage_;
  std::function<void(const boost::system::error_code&, bool)> onEnd_;
  std::thread io_;
  std::atomic<bool> closing_{false};
  std::atomic<bool> closeFrameSeen_{false};
  bool closed_ = false;
};

}  // namespace bridge
