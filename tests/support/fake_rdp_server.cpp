/*
 * Runs a scripted RDP peer for tests. The constructor binds a loopback socket on a kernel-chosen
 * port and starts two threads. run() accepts one client and plays the FakeRdpStep list through a
 * Session. The watchdog calls stop() when the timeout passes with no outcome. The threads and the
 * test share clientPdus_, stopping_, resumed_ and outcome_ under mu_, and every change is
 * announced on changed_, which the waiting accessors and the Pause step wait on.
 */
#include "support/fake_rdp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "core/files.h"
#include "rdp/client/net/socket_bio.h"
#include "rdp/client/net/socket_fd.h"

namespace testing_support {

namespace {

// Every step factory goes through here; count matters only for Expect.
FakeRdpStep step(FakeRdpStep::Kind kind, std::vector<uint8_t> bytes = {}, int count = 1) {
  return FakeRdpStep{kind, count, std::move(bytes)};
}

}  // namespace

FakeRdpStep Expect(int count) { return step(FakeRdpStep::Kind::Expect, {}, count); }
FakeRdpStep Send(std::vector<uint8_t> bytes) { return step(FakeRdpStep::Kind::Send, std::move(bytes)); }
FakeRdpStep StartTls() { return step(FakeRdpStep::Kind::StartTls); }
FakeRdpStep Pause() { return step(FakeRdpStep::Kind::Pause); }
FakeRdpStep CloseConnection() { return step(FakeRdpStep::Kind::Close); }
FakeRdpStep SendUntilClosed(std::vector<uint8_t> bytes) {
  return step(FakeRdpStep::Kind::SendUntilClosed, std::move(bytes));
}
FakeRdpStep RecordUntilClosed() { return step(FakeRdpStep::Kind::RecordUntilClosed); }

// Steps follow the client's connection order. Each Expect consumes whole client PDUs, so counts
// must match what the client sends or later steps read the wrong PDU.
FakeRdpScript ConnectionScript(const ConnectionScriptOptions& o, FakeRdpScript then) {
  using namespace rdp_server;
  FakeRdpScript s = {
      Expect(),  // X.224 Connection Request
      Send(o.confirm),
      StartTls(),
      Expect(),  // MCS Connect-Initial
      Send(ConnectResponse(ServerDataBlocks(o.blocks))),
      Expect(2),  // Erect Domain, Attach User
      Send(AttachUserConfirm()),
  };
  // With bit 0x8 of earlyCapabilityFlags set, no channel joins are expected. Otherwise there are 2
  // + channels, e.g. 4 joins for two announced channels, and every confirm carries kIOChannel.
  if ((o.blocks.earlyCapabilityFlags & 0x8) == 0) {
    // One join for the user channel, the I/O channel and each announced channel.
    for (size_t i = 0; i < 2 + o.blocks.channelIds.size(); ++i) {
      s.push_back(Expect());
      s.push_back(Send(ChannelJoinConfirm(kIOChannel)));
    }
  }
  s.push_back(Expect());  // Client Info
  // The License Request is sent ahead of o.license, and one client PDU is awaited in between.
  if (o.licenseRequestFirst) {
    s.push_back(Send(LicenseMessage(0x01)));
    s.push_back(Expect());  // the client's licensing error message
  }
  s.push_back(Send(o.license));
  s.push_back(Send(o.demandActive));
  s.push_back(Expect(5));  // Confirm Active, Synchronize, two Controls, Font List
  for (const auto& pdu : o.finalization) s.push_back(Send(pdu));
  // The caller's steps run after finalization, e.g. updates or CloseConnection.
  s.insert(s.end(), then.begin(), then.end());
  return s;
}

// One accepted connection, plain or TLS, with blocking whole reads and writes.
class FakeRdpServer::Session {
 public:
  // fd_ is not closed here. run() closes it after the Session is destroyed, so the SSL objects are
  // freed first.
  explicit Session(int fd) : fd_(fd) {}
  ~Session() {
    if (ssl_ != nullptr) SSL_free(ssl_);
    if (ctx_ != nullptr) SSL_CTX_free(ctx_);
  }

  // Returns empty text on success, otherwise the first queued OpenSSL error. maxVersion 0 leaves
  // the version range as the library sets it. Any other value pins it from TLS 1.0 up to
  // maxVersion, and below TLS 1.2 the security level is lowered to 0 so those versions are not
  // refused.
  std::string StartTls(const RdpTestCertificate& cert, int maxVersion) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, cert.cert.get());
    SSL_CTX_use_PrivateKey(ctx_, cert.key.get());
    if (maxVersion != 0) {
      SSL_CTX_set_min_proto_version(ctx_, TLS1_VERSION);
      SSL_CTX_set_max_proto_version(ctx_, maxVersion);
      if (maxVersion < TLS1_2_VERSION) SSL_CTX_set_security_level(ctx_, 0);
    }
    ssl_ = SSL_new(ctx_);
    // One BIO serves both directions. From here on, ReadFull and WriteAll go through ssl_.
    BIO* bio = rdp::net::NewSocketBIO(fd_);
    SSL_set_bio(ssl_, bio, bio);
    if (SSL_accept(ssl_) != 1) {
      char buf[256];
      ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
      return fmt::format("TLS accept: {}", buf);
    }
    return {};
  }

  // Loops over short reads until out is full. A return of 0 (peer closed) or below (error) gives
  // false, possibly with out partly filled.
  bool ReadFull(std::span<uint8_t> out) {
    while (!out.empty()) {
      long n = ssl_ != nullptr ? SSL_read(ssl_, out.data(), static_cast<int>(out.size()))
                               : ::recv(fd_, out.data(), out.size(), 0);
      if (n <= 0) return false;
      out = out.subspan(static_cast<size_t>(n));
    }
    return true;
  }

  // The same loop for writes; each partial send moves the span forward.
  bool WriteAll(std::span<const uint8_t> data) {
    while (!data.empty()) {
      long n = ssl_ != nullptr ? SSL_write(ssl_, data.data(), static_cast<int>(data.size()))
                               : ::send(fd_, data.data(), data.size(), rdp::net::kSendFlags);
      if (n <= 0) return false;
      data = data.subspan(static_cast<size_t>(n));
    }
    return true;
  }

  // One client PDU, framed by its TPKT or fast-path length.
  std::optional<std::vector<uint8_t>> ReadPdu() {
    // Two bytes decide the framing. A first byte of 0x03 means TPKT, with a big-endian length in
    // bytes 2–3. Otherwise it is fast-path: bit 0x80 of the second byte selects a 15-bit length
    // over bytes 1–2, else a one-byte length. Every length counts the whole PDU, so 03 00 00 13
    // means 19 bytes.
    std::vector<uint8_t> pdu(2);
    if (!ReadFull(pdu)) return std::nullopt;
    size_t length = 0;
    if (pdu[0] == 0x03) {
      pdu.resize(4);
      if (!ReadFull(std::span(pdu).subspan(2))) return std::nullopt;
      length = static_cast<size_t>(pdu[2] << 8 | pdu[3]);
    } else if (pdu[1] & 0x80) {
      pdu.resize(3);
      if (!ReadFull(std::span(pdu).subspan(2))) return std::nullopt;
      length = static_cast<size_t>((pdu[1] & 0x7F) << 8 | pdu[2]);
    } else {
      length = pdu[1];
    }
    // A length shorter than the header already read cannot be framed, so it is treated like a
    // closed connection.
    if (length < pdu.size()) return std::nullopt;
    size_t have = pdu.size();
    pdu.resize(length);
    if (!ReadFull(std::span(pdu).subspan(have))) return std::nullopt;
    return pdu;
  }

 private:
  int fd_;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
};

FakeRdpServer::FakeRdpServer(FakeRdpScript script, FakeRdpServerOptions options)
    : script_(std::move(script)),
      certificate_(options.certificate ? *options.certificate : MakeRdpTestCertificate("127.0.0.1")),
      maxTlsVersion_(options.maxTlsVersion),
      timeout_(options.timeout) {
  // addr keeps port 0, so bind picks a free port, which getsockname reads back. Any failure aborts
  // the test run.
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) < 0 ||
      ::listen(listenFd_, 4) < 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) < 0) {
    std::perror("fake RDP server: listen");
    std::abort();
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { run(); });
  // Returns quietly if stop() or an outcome comes first. Otherwise it stops the script after
  // timeout_, which makes run()'s pending I/O fail and report an outcome.
  watchdog_ = std::thread([this] {
    std::unique_lock lock(mu_);
    if (changed_.wait_for(lock, timeout_, [this] { return stopping_ || outcome_.has_value(); })) return;
    lock.unlock();
    std::fprintf(stderr, "fake RDP server: script still running after %llds, stopping it\n",
                 static_cast<long long>(timeout_.count()));
    stop();
  });
}

// stop() comes first so run() and the watchdog can end before they are joined. The listening
// socket is closed last.
FakeRdpServer::~FakeRdpServer() {
  stop();
  thread_.join();
  watchdog_.join();
  ::close(listenFd_);
}

std::string FakeRdpServer::address() const { return fmt::format("127.0.0.1:{}", port_); }

// stopping_ makes repeat calls do nothing. The shutdowns make run()'s accept, reads and writes
// fail. The notify wakes a Pause step and the watchdog.
void FakeRdpServer::stop() {
  std::lock_guard lock(mu_);
  if (stopping_) return;
  stopping_ = true;
  ::shutdown(listenFd_, SHUT_RDWR);
  if (connFd_ >= 0) ::shutdown(connFd_, SHUT_RDWR);
  changed_.notify_all();
}

// resumed_ stays set until a Pause step clears it, so a Resume that arrives before the Pause still
// releases exactly one Pause.
void FakeRdpServer::Resume() {
  std::lock_guard lock(mu_);
  resumed_ = true;
  changed_.notify_all();
}

std::vector<std::vector<uint8_t>> FakeRdpServer::ClientPdus() const {
  std::lock_guard lock(mu_);
  return clientPdus_;
}

// Wakes early once the script has ended, but returns true only if count PDUs had arrived by then.
bool FakeRdpServer::WaitForClientPdus(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  return changed_.wait_for(lock, timeout, [&] { return clientPdus_.size() >= count || outcome_.has_value(); }) &&
         clientPdus_.size() >= count;
}

// Returns outcome_ as it stands after the wait, so nullopt means the script is still running.
std::optional<std::string> FakeRdpServer::WaitDone(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  changed_.wait_for(lock, timeout, [&] { return outcome_.has_value(); });
  return outcome_;
}

void FakeRdpServer::finish(std::string outcome) {
  std::lock_guard lock(mu_);
  outcome_ = std::move(outcome);
  changed_.notify_all();
}

void FakeRdpServer::run() {
  int fd = ::accept(listenFd_, nullptr, nullptr);
  // A failed accept, e.g. after stop(), still sets an outcome, so waiters are released.
  if (fd < 0) return finish("no client connected");
  {
    // connFd_ is published under mu_ so stop() can shut it down. A stop() that came earlier is
    // caught by the stopping_ check.
    std::lock_guard lock(mu_);
    connFd_ = fd;
    if (stopping_) ::shutdown(fd, SHUT_RDWR);
  }
  std::string outcome;
  {
    Session session(fd);
    // The loop ends at the first step that sets outcome; no later step runs after a failure.
    for (size_t i = 0; i < script_.size() && outcome.empty(); ++i) {
      const FakeRdpStep& s = script_[i];
      switch (s.kind) {
        case FakeRdpStep::Kind::Expect:
          for (int n = 0; n < s.count && outcome.empty(); ++n) {
            auto pdu = session.ReadPdu();
            if (!pdu) {
              outcome = fmt::format("step {}: the client closed instead of sending a PDU", i);
              break;
            }
            std::lock_guard lock(mu_);
            clientPdus_.push_back(std::move(*pdu));
            changed_.notify_all();
          }
          break;
        case FakeRdpStep::Kind::Send:
          if (!session.WriteAll(s.bytes)) outcome = fmt::format("step {}: the client closed before a send", i);
          break;
        case FakeRdpStep::Kind::StartTls:
          if (auto failed = session.StartTls(certificate_, maxTlsVersion_); !failed.empty()) {
            outcome = fmt::format("step {}: {}", i, failed);
          }
          break;
        // Clearing resumed_ makes each Resume release one Pause. After stop() the wait also ends,
        // and the script goes on with its socket already shut down.
        case FakeRdpStep::Kind::Pause: {
          std::unique_lock lock(mu_);
          changed_.wait(lock, [&] { return resumed_ || stopping_; });
          resumed_ = false;
          break;
        }
        case FakeRdpStep::Kind::Close:
          // Setting i to the end leaves the loop with an empty outcome, so closing counts as
          // running to the end.
          i = script_.size();
          break;
        case FakeRdpStep::Kind::SendUntilClosed:
          // A failed write ends this step without an error.
          while (session.WriteAll(s.bytes)) {
          }
          break;
        case FakeRdpStep::Kind::RecordUntilClosed:
          // Likewise, the first failed ReadPdu ends recording with an empty outcome.
          while (auto pdu = session.ReadPdu()) {
            std::lock_guard lock(mu_);
            clientPdus_.push_back(std::move(*pdu));
            changed_.notify_all();
          }
          break;
      }
    }
  }
  {
    // Closing and clearing connFd_ under one lock means stop() never shuts down a descriptor that
    // is already closed.
    std::lock_guard lock(mu_);
    ::close(fd);
    connFd_ = -1;
  }
  finish(outcome);
}

// Writes data/rdp_trusted_fingerprints.txt holding a comment line and the one fingerprint,
// creating data/ first. Any failure aborts the run.
void TrustFingerprint(const std::string& userFolder, const std::string& fingerprint) {
  if (!core::MakeDirs(userFolder + "/data", 0755) ||
      !core::WriteFile(userFolder + "/data/rdp_trusted_fingerprints.txt",
                       "# the test server's certificate\n" + fingerprint + "\n")) {
    std::fprintf(stderr, "cannot write the trusted fingerprints\n");
    std::abort();
  }
}

}  // namespace testing_support
