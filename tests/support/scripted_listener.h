#pragma once
// Small TCP peers on 127.0.0.1 that misbehave on purpose: a proxy that hangs up
// or talks nonsense, a server that never says a word, and a relay in front of a
// real server that can cut a connection at a chosen moment.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class ScriptedListener {
 public:
  // Runs `handler` on its own thread for every accepted connection, then closes
  // it. `stopping` turns true when the listener is being torn down.
  using Handler = std::function<void(int fd, const std::atomic<bool>& stopping)>;

  // `port` 0 takes any free port; ok() is false when the port was taken.
  explicit ScriptedListener(Handler handler, int64_t port = 0);
  ~ScriptedListener();
  ScriptedListener(const ScriptedListener&) = delete;
  ScriptedListener& operator=(const ScriptedListener&) = delete;

  bool ok() const { return port_ > 0; }
  int64_t port() const { return port_; }
  int accepted() const { return accepted_.load(); }
  void Stop();

  // Ready-made behaviours.
  static Handler HangUp();                              // closes at once
  static Handler Answer(std::string reply);             // reads a little, answers `reply`, closes
  static Handler Silent();                              // reads and never answers

 private:
  void acceptLoop();

  Handler handler_;
  int listenFd_ = -1;
  int64_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::mutex mutex_;
  std::vector<int> open_;
  std::vector<std::thread> threads_;
  std::thread acceptThread_;
};

// Forwards connections to 127.0.0.1:target and can cut them.
class TcpRelay {
 public:
  explicit TcpRelay(int64_t target);

  int64_t port() const { return listener_.port(); }
  int connections() const { return listener_.accepted(); }
  // Bytes the client sent on the most recent connection.
  std::size_t LastClientBytes() const { return lastClientBytes_.load(); }
  // The next connection is cut, unforwarded, as soon as the client sends more
  // than `bytes` bytes; the ones after it pass untouched.
  void CutNextAfter(std::size_t bytes) { cutAfter_.store(bytes); cutArmed_.store(true); }
  // Cuts every connection open now, and returns once they are all closed.
  void CutAll();

 private:
  void relay(int client, const std::atomic<bool>& stopping);

  std::atomic<std::size_t> lastClientBytes_{0};
  std::atomic<std::size_t> cutAfter_{0};
  std::atomic<bool> cutArmed_{false};
  std::atomic<int> generation_{0};
  std::atomic<int> active_{0};
  int64_t target_;
  ScriptedListener listener_;
};

}  // namespace testing_support
