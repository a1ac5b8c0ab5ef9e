/*
 * A TCP connection that can switch to TLS and can be closed from another thread while calls are
 * blocked. Every Read, Write and StartTLS enters through Call, which counts it under stateMu_.
 * Blocking waits poll both the socket and a wake pipe. Close writes to that pipe and shuts down
 * the socket, so waiting calls return ErrClosed, then waits for the count to reach zero before
 * freeing the SSL object and the descriptors. TLS operations go through retrySSL, which holds
 * sslMu_ only around the OpenSSL call itself.
 */
#include "rdp/client/net/connection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <openssl/err.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fmt/format.h>

#include "core/files.h"
#include "rdp/client/net/certificate_trust.h"
#include "rdp/client/net/socket_bio.h"
#include "rdp/client/net/tcp_dial.h"
#include "rdp/client/net/tls_context.h"

namespace rdp::net {

const core::Error ErrClosed = core::Error::Sentinel("use of closed network connection");

namespace {

bool wouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

int clampToInt(size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

}  // namespace

// Counts a running Read, Write or StartTLS, so that Close can wait for it.
class Connection::Call {
 public:
  explicit Call(Connection& c) : c_(c) {
    std::lock_guard lock(c_.stateMu_);
    // Once closing_ is set no new call enters, so calls_ can only fall while Close waits.
    entered_ = !c_.closing_;
    if (entered_) ++c_.calls_;
  }
  ~Call() {
    if (!entered_) return;
    std::lock_guard lock(c_.stateMu_);
    --c_.calls_;
    // Wakes Close, which waits for calls_ to reach zero.
    c_.stateChanged_.notify_all();
  }
  explicit operator bool() const { return entered_; }

 private:
  Connection& c_;
  bool entered_ = false;
};

core::Result<std::unique_ptr<Connection>> Connection::Dial(const HostPort& address,
                                                           std::chrono::milliseconds timeout) {
  SocketFd socket = TRY(DialTCP(address, timeout));
  int pipeFds[2];
  // The pipe's read end is polled beside the socket. One byte written by Close makes every wait
  // return.
  if (::pipe(pipeFds) < 0) return core::Fail(fmt::format("pipe: {}", std::strerror(errno)));
  SocketFd wakeRead(pipeFds[0]);
  SocketFd wakeWrite(pipeFds[1]);
  // The write end is non-blocking, so Close's one-byte write can never block. The byte is never
  // read, so the pipe stays readable and every later wait also fails.
  for (int fd : pipeFds) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(wakeWrite.get(), F_SETFL, O_NONBLOCK);
  return std::unique_ptr<Connection>(new Connection(std::move(socket), std::move(wakeRead), std::move(wakeWrite)));
}

Connection::Connection(SocketFd socket, SocketFd wakeRead, SocketFd wakeWrite)
    : socket_(std::move(socket)), wakeRead_(std::move(wakeRead)), wakeWrite_(std::move(wakeWrite)) {}

Connection::~Connection() { Close(); }

bool Connection::closing() {
  std::lock_guard lock(stateMu_);
  return closing_;
}

core::Status Connection::wait(Want want) {
  pollfd fds[2] = {
      {socket_.get(), static_cast<short>(want == Want::Read ? POLLIN : POLLOUT), 0},
      {wakeRead_.get(), POLLIN, 0},
  };
  for (;;) {
    // The timeout of -1 blocks until the socket or the wake pipe is ready.
    int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return core::Fail(fmt::format("poll: {}", std::strerror(errno)));
    // The wake pipe wins over the socket: after Close, the socket is also readable because of the
    // shutdown, but the call reports ErrClosed.
    if (fds[1].revents != 0) return core::Fail(ErrClosed);
    // Readiness, a hang-up or an error: the next call on the socket tells which.
    return core::Ok();
  }
}

core::Result<size_t> Connection::Read(std::span<uint8_t> out) {
  Call call(*this);
  if (!call) return core::Fail(ErrClosed);
  // A zero count is returned only for an empty span, so the plain path never returns 0 when the
  // peer has closed the connection.
  if (out.empty()) return size_t{0};
  auto n = ssl_ != nullptr ? readTLS(out) : readPlain(out);
  // Any failure while closing, such as the end of stream the shutdown causes, is reported as
  // ErrClosed.
  if (!n && closing()) return core::Fail(ErrClosed);
  return n;
}

core::Result<size_t> Connection::readPlain(std::span<uint8_t> out) {
  for (;;) {
    ssize_t n = ::recv(socket_.get(), out.data(), out.size(), 0);
    if (n > 0) return static_cast<size_t>(n);
    if (n == 0) return core::Fail(wire::ErrEndOfStream);
    if (errno == EINTR) continue;
    if (!wouldBlock(errno)) return core::Fail(fmt::format("read: {}", std::strerror(errno)));
    TRY_VOID(wait(Want::Read));
  }
}

core::Result<size_t> Connection::readTLS(std::span<uint8_t> out) {
  // SSL_read takes an int, so a span longer than INT_MAX is read in part, which a short read
  // allows.
  int n = TRY(retrySSL([&](SSL* ssl) { return SSL_read(ssl, out.data(), clampToInt(out.size())); }, "read"));
  return static_cast<size_t>(n);
}

core::Status Connection::Write(std::span<const uint8_t> data) {
  Call call(*this);
  if (!call) return core::Fail(ErrClosed);
  // Call is taken before writeMu_, so a writer waiting on this lock is still counted and Close
  // waits for it. Holding the lock across the whole loop keeps two PDUs from interleaving.
  std::lock_guard whole(writeMu_);
  auto written = ssl_ != nullptr ? writeTLS(data) : writePlain(data);
  if (!written && closing()) return core::Fail(ErrClosed);
  return written;
}

core::Status Connection::writePlain(std::span<const uint8_t> data) {
  while (!data.empty()) {
    ssize_t n = ::send(socket_.get(), data.data(), data.size(), kSendFlags);
    if (n >= 0) {
      data = data.subspan(static_cast<size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (!wouldBlock(errno)) return core::Fail(fmt::format("write: {}", std::strerror(errno)));
    TRY_VOID(wait(Want::Write));
  }
  return core::Ok();
}

core::Status Connection::writeTLS(std::span<const uint8_t> data) {
  while (!data.empty()) {
    // After a wait OpenSSL wants the same buffer again; it gets it.
    int n = TRY(retrySSL([&](SSL* ssl) { return SSL_write(ssl, data.data(), clampToInt(data.size())); }, "write"));
    data = data.subspan(static_cast<size_t>(n));
  }
  return core::Ok();
}

template <class Op>
core::Result<int> Connection::retrySSL(Op op, const char* operation) {
  for (;;) {
    Want want = Want::Read;
    // This value stays true only when the operation must be retried after a wait.
    core::Result<bool> mustWait = false;
    {
      // The lock covers the OpenSSL call and the error lookup and is released before polling, so
      // the reading and writing threads can take turns on the same SSL object.
      std::lock_guard lock(sslMu_);
      ERR_clear_error();
      errno = 0;  // SSL_ERROR_SYSCALL is read from errno; no stale value may pass for it
      int rc = op(ssl_);
      if (rc > 0) return rc;
      // SSL_get_error reads this thread's error queue and errno, so it runs before the lock is
      // released and before any other call can change them.
      mustWait = sslNeedsWait(rc, want, operation);
    }
    if (!mustWait) return core::Fail(mustWait.error());
    TRY_VOID(wait(want));
  }
}

core::Result<bool> Connection::sslNeedsWait(int rc, Want& want, const char* operation) {
  int err = SSL_get_error(ssl_, rc);
  switch (err) {
    case SSL_ERROR_WANT_READ:
      want = Want::Read;
      return true;
    case SSL_ERROR_WANT_WRITE:
      want = Want::Write;
      return true;
    case SSL_ERROR_ZERO_RETURN:
      return core::Fail(wire::ErrEndOfStream);
    case SSL_ERROR_SYSCALL:
      // A syscall error with errno still 0 means the peer closed the socket without a TLS close,
      // which is treated as end of stream.
      if (errno == 0) return core::Fail(wire::ErrEndOfStream);
      return core::Fail(fmt::format("{}: {}", operation, std::strerror(errno)));
    case SSL_ERROR_SSL:
      // An unexpected EOF reported as an SSL error is also end of stream. Its queued error is
      // cleared so no later call sees it.
      if (ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
        ERR_clear_error();
        return core::Fail(wire::ErrEndOfStream);
      }
      return core::Fail(fmt::format("{}: {}", operation, TakeOpenSSLErrors("TLS failure")));
    default:
      return core::Fail(fmt::format("{}: TLS error {}", operation, err));
  }
}

core::Status Connection::StartTLS(const std::string& host) {
  Call call(*this);
  if (!call) return core::Fail(ErrClosed);
  // Each StartTLS builds a fresh context and session over the same socket.
  SSLCtxPtr ctx = TRY(NewTLSClientContext());
  SSL* ssl = SSL_new(ctx.get());
  if (ssl == nullptr) return core::Fail(TakeOpenSSLErrors("cannot make a TLS session"));
  BIO* bio = NewSocketBIO(socket_.get());
  if (bio == nullptr) {
    SSL_free(ssl);
    return core::Fail("cannot make a TLS socket");
  }
  // The one BIO serves both directions. The SSL object takes it over, which is why later failures
  // free only the SSL.
  SSL_set_bio(ssl, bio, bio);
  SSL_set_connect_state(ssl);
  // A server that asks to renegotiate would make both directions stall on each
  // other; no RDP server needs it.
  SSL_set_options(ssl, SSL_OP_NO_RENEGOTIATION);

  check_.host = host;
  // The fingerprints file is read again at each StartTLS, so edits apply to the next session.
  check_.trusted = ParseTrustedFingerprints(core::ReadFile(TrustedFingerprintsPath()));
  if (auto required = RequireTrustedCertificate(ssl, check_); !required) {
    SSL_free(ssl);
    return required;
  }

  // ssl_ is set before the handshake because retrySSL works on ssl_. It is cleared on failure so
  // that Read and Write fall back to plain socket calls instead of using a broken session.
  ssl_ = ssl;
  auto done = handshake();
  if (!done) {
    SSL_free(ssl_);
    ssl_ = nullptr;
    // A certificate refusal is reported with its own text, including the fingerprint, in place of
    // the generic handshake error.
    if (auto untrusted = UntrustedCertificateError(check_)) return core::Fail(*untrusted);
    return done;
  }
  return core::Ok();
}

core::Status Connection::handshake() {
  TRY_VOID(retrySSL([](SSL* ssl) { return SSL_do_handshake(ssl); }, "handshake"));
  return core::Ok();
}

core::Status Connection::Close() {
  {
    std::unique_lock lock(stateMu_);
    // A second or later Close waits until the first has released everything, so every caller
    // returns only after release.
    if (closing_) {
      stateChanged_.wait(lock, [this] { return released_; });
      return core::Ok();
    }
    closing_ = true;
  }
  const uint8_t wake = 1;
  // The write's result is not needed, since the pipe only has to be readable. Shutting down the
  // socket also ends any poll or recv the wake byte might miss.
  [[maybe_unused]] ssize_t woke = ::write(wakeWrite_.get(), &wake, 1);
  ::shutdown(socket_.get(), SHUT_RDWR);
  {
    std::unique_lock lock(stateMu_);
    // Running calls return because of the wake byte and the shutdown, and each Call decrements the
    // count on exit.
    stateChanged_.wait(lock, [this] { return calls_ == 0; });
  }
  // The SSL object is freed only after every call has left, so no call can use it afterwards.
  if (ssl_ != nullptr) SSL_free(ssl_);
  ssl_ = nullptr;
  socket_.Reset();
  wakeRead_.Reset();
  wakeWrite_.Reset();
  // released_ is set under the lock and announced, so callers waiting in a repeated Close can
  // return.
  std::lock_guard lock(stateMu_);
  released_ = true;
  stateChanged_.notify_all();
  return core::Ok();
}

}  // namespace rdp::net
