#pragma once
// A blocking WebSocket client for tests of the bridge, built on Beast.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

struct WsMessage {
  bool text = false;
  std::string data;
};

class WsClient {
 public:
  WsClient();
  ~WsClient();
  // Opens ws://127.0.0.1:<port><target>; false (with error()) when the handshake fails.
  bool Open(int64_t port, const std::string& target, const std::string& origin = "");
  // The next message; false when the connection ended (error() says how).
  bool Read(WsMessage& out);
  bool WriteBinary(const std::string& bytes);
  bool WriteText(const std::string& text);
  bool Ping();
  // A normal close: sends a close frame (code 1000).
  void Close();
  const std::string& error() const { return error_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

}  // namespace testing_support
