/*
 * Loopback TCP servers whose behaviour on each connection is a handler. ScriptedListener binds,
 * listens and runs an accept thread that starts one thread per connection. It tracks open
 * descriptors under mutex_ so Stop can shut them down and join every thread. The static handlers
 * provide stock misbehaviours. TcpRelay is a ScriptedListener whose handler forwards bytes to a
 * target port. It adds a one-shot byte limit for the next connection and a generation counter that
 * CutAll bumps to end every active relay.
 */
#include "support/scripted_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "support/peer_process.h"

namespace testing_support {
namespace {

// Loops over partial sends. MSG_NOSIGNAL turns a closed peer into an error return instead of
// SIGPIPE, and an error or a zero-byte send gives false.
bool sendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

ScriptedListener::ScriptedListener(Handler handler, int64_t port) : handler_(std::move(handler)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  // On failure port_ stays 0, so ok() is false and no accept thread is started.
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0) return;
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  // With port 0 the kernel chose the port, and getsockname reads back the actual number.
  port_ = ntohs(addr.sin_port);
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

ScriptedListener::~ScriptedListener() { Stop(); }

void ScriptedListener::Stop() {
  // The exchange lets the teardown run only once, whether Stop is called directly, from the
  // destructor, or both.
  if (stopping_.exchange(true)) return;
  ::shutdown(listenFd_, SHUT_RDWR);
  if (acceptThread_.joinable()) acceptThread_.join();
  ::close(listenFd_);
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    // The threads are swapped out under the lock and joined after it is released. Each connection
    // thread takes mutex_ as it finishes, so joining while holding the lock would deadlock.
    threads.swap(threads_);
  }
  for (auto& t : threads) t.join();
}

void ScriptedListener::acceptLoop() {
  while (!stopping_) {
    int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0) {
      if (stopping_) return;
      continue;
    }
    accepted_.fetch_add(1);
    // stopping_ is checked under the same mutex Stop uses, so no connection thread is added after
    // Stop has taken threads_.
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    open_.push_back(fd);
    threads_.emplace_back([this, fd] {
      handler_(fd, stopping_);
      std::lock_guard inner(mutex_);
      // The descriptor is removed from open_ before it is closed, under the lock, so Stop never
      // shuts down a descriptor number that has already been reused.
      open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
      ::close(fd);
    });
  }
}

ScriptedListener::Handler ScriptedListener::HangUp() {
  return [](int, const std::atomic<bool>&) {};
}

ScriptedListener::Handler ScriptedListener::Answer(std::string reply) {
  return [reply](int fd, const std::atomic<bool>&) {
    char buf[512];
    pollfd p{fd, POLLIN, 0};
    // Waits up to 2 s for a request and reads at most 512 bytes of it without looking at them. The
    // reply is sent even if nothing arrived.
    if (::poll(&p, 1, 2000) > 0) (void)::recv(fd, buf, sizeof buf, 0);
    sendAll(fd, reply.data(), reply.size());
    // Stay until the client hangs up, so that it reads the whole answer.
    if (::poll(&p, 1, 2000) > 0) (void)::recv(fd, buf, sizeof buf, 0);
  };
}

ScriptedListener::Handler ScriptedListener::Silent() {
  return [](int fd, const std::atomic<bool>& stopping) {
    char buf[512];
    while (!stopping) {
      pollfd p{fd, POLLIN, 0};
      // Polls in 100 ms steps so it notices stopping. It returns once the client closes or a
      // receive fails.
      if (::poll(&p, 1, 100) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
  };
}

TcpRelay::TcpRelay(int64_t target)
    : target_(target), listener_([this](int fd, const std::atomic<bool>& stopping) { relay(fd, stopping); }) {}

void TcpRelay::CutAll() {
  // Each relay compares against the generation it started with, so bumping the counter ends all
  // current relays. The loop then waits up to 5 s for active_ to fall to 0.
  generation_.fetch_add(1);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (active_.load() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void TcpRelay::relay(int client, const std::atomic<bool>& stopping) {
  int server = ConnectLoopback(target_);
  if (server < 0) return;
  active_.fetch_add(1);
  // The exchange disarms the cut, so only the one connection that claims it gets the limit.
  // Example: after CutNextAfter(100), the client sends 60 then 50 bytes. The second chunk would
  // pass 100, so the relay drops it unforwarded and LastClientBytes stays 60.
  size_t limit = cutArmed_.exchange(false) ? cutAfter_.load() : std::numeric_limits<size_t>::max();
  int generation = generation_.load();
  size_t fromClient = 0;
  // Reset at the start so LastClientBytes always reflects the newest connection.
  lastClientBytes_.store(0);
  char buf[16384];
  while (!stopping && generation_.load() == generation) {
    pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    // The 50 ms timeout lets the loop recheck stopping and the generation even when no bytes flow.
    if (::poll(p, 2, 50) <= 0) continue;
    if (p[0].revents != 0) {
      ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n <= 0) break;
      if (fromClient + static_cast<size_t>(n) > limit) break;
      fromClient += static_cast<size_t>(n);
      lastClientBytes_.store(fromClient);
      if (!sendAll(server, buf, static_cast<size_t>(n))) break;
    }
    if (p[1].revents != 0) {
      ssize_t n = ::recv(server, buf, sizeof buf, 0);
      if (n <= 0 || !sendAll(client, buf, static_cast<size_t>(n))) break;
    }
  }
  ::close(server);
  // The client side is closed by the listener right after this returns.
  ::shutdown(client, SHUT_RDWR);
  // The count drops only after both sockets are shut down, so CutAll returns only once the
  // connection is really closed.
  active_.fetch_sub(1);
}

}  // namespace testing_support
