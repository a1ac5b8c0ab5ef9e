#pragma once
// The network connection of one RDP session: a TCP socket, with TLS over it
// once StartTLS has run.
//
// Threads: one thread reads while another writes; whole writes are serialized,
// so PDUs written from two threads never interleave. Close may come from any
// thread at any time: it shuts the socket down, which ends a read or write
// blocked in another thread with ErrClosed, waits until every running call has
// returned, and only then frees the socket and the TLS state. The object itself
// must outlive every call.

#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <span>
#include <string>

#include "rdp/client/net/address.h"
#include "rdp/client/net/certificate_trust.h"
#include "rdp/client/net/socket_fd.h"
#include "rdp/wire/stream.h"

namespace rdp::net {

// The connection was closed by this side.
extern const core::Error ErrClosed;

class Connection : public wire::Stream {
 public:
  static core::Result<std::unique_ptr<Connection>> Dial(const HostPort& address, std::chrono::milliseconds timeout);
  ~Connection() override;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  core::Result<size_t> Read(std::span<uint8_t> out) override;
  core::Status Write(std::span<const uint8_t> data) override;

  // Runs a TLS client handshake over the socket and verifies the server
  // certificate for `host` (see certificate_trust.h). Reads and writes go
  // through TLS from then on.
  core::Status StartTLS(const std::string& host);

  // Idempotent; later calls wait until the first has released everything.
  core::Status Close();

 private:
  enum class Want { Read, Write };
  class Call;

  Connection(SocketFd socket, SocketFd wakeRead, SocketFd wakeWrite);
  // Waits until the socket is ready, or fails with ErrClosed once Close began.
  core::Status wait(Want want);
  // Repeats `op` (an SSL call on ssl_) until it returns a positive count,
  // waiting on the socket for what OpenSSL wants in between.
  template <class Op>
  core::Result<int> retrySSL(Op op, const char* operation);
  // Whether an SSL call that returned `rc` should wait for `want` and retry.
  core::Result<bool> sslNeedsWait(int rc, Want& want, const char* operation);
  core::Result<size_t> readTLS(std::span<uint8_t> out);
  core::Result<size_t> readPlain(std::span<uint8_t> out);
  core::Status writeTLS(std::span<const uint8_t> data);
  core::Status writePlain(std::span<const uint8_t> data);
  core::Status handshake();
  // True once Close has begun: failures from then on are reported as ErrClosed.
  bool closing();

  SocketFd socket_;
  // A byte on this pipe wakes every wait once Close has begun.
  SocketFd wakeRead_;
  SocketFd wakeWrite_;
  SSL* ssl_ = nullptr;
  // Read by the certificate check whenever OpenSSL verifies the server.
  CertificateCheck check_;
  std::mutex sslMu_;    // held for each SSL_* call, never across a wait
  std::mutex writeMu_;  // held for a whole Write

  std::mutex stateMu_;
  std::condition_variable stateChanged_;
  int calls_ = 0;
  bool closing_ = false;
  bool released_ = false;
};

}  // namespace rdp::net
