#pragma once
// A small scripted RDP server on 127.0.0.1 for tests of the RDP client and of
// what is built on it. It accepts one connection and plays a script: wait for
// client PDUs (recording them), send bytes, switch to TLS with its own
// certificate, pause until told to go on, close, or keep sending updates until
// the client goes away.
//
//   FakeRdpServer server(ConnectionScript({}, {SendUntilClosed(BitmapUpdate(1000))}));
//   TrustFingerprint(userFolder, server.Fingerprint());
//   auto client = rdp::NewClient(server.address(), "user", "secret", 1024, 768);

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_rdp_pdus.h"
#include "support/rdp_test_certificate.h"

namespace testing_support {

struct FakeRdpStep {
  enum class Kind { Expect, Send, StartTls, Pause, Close, SendUntilClosed, RecordUntilClosed };
  Kind kind = Kind::Expect;
  int count = 1;
  std::vector<uint8_t> bytes;
};
using FakeRdpScript = std::vector<FakeRdpStep>;

// Waits for `count` client PDUs (TPKT packets or fast-path PDUs) and records them.
FakeRdpStep Expect(int count = 1);
FakeRdpStep Send(std::vector<uint8_t> bytes);
// Runs the server side of the TLS handshake.
FakeRdpStep StartTls();
// Waits until Resume() (or stop()).
FakeRdpStep Pause();
// Closes the connection at once.
FakeRdpStep CloseConnection();
// Sends `bytes` again and again until the client closes or the server stops.
FakeRdpStep SendUntilClosed(std::vector<uint8_t> bytes);
// Records client PDUs until the client closes.
FakeRdpStep RecordUntilClosed();

// What a successful connection sequence is made of; each field can be replaced
// to make one phase go wrong.
struct ConnectionScriptOptions {
  std::vector<uint8_t> confirm = rdp_server::NegotiationResponse(rdp_server::kProtocolSSL);
  rdp_server::ServerBlocks blocks;
  // A License Request first, then the client's answer awaited, as xrdp does.
  bool licenseRequestFirst = false;
  std::vector<uint8_t> license = rdp_server::LicenseErrorAlert();
  std::vector<uint8_t> demandActive = rdp_server::DemandActive();
  std::vector<std::vector<uint8_t>> finalization = {rdp_server::Synchronize(), rdp_server::Control(4),
                                                    rdp_server::Control(2), rdp_server::FontMap()};
};

// The server's side of the whole connection sequence, up to and including the
// finalization PDUs, followed by `then` (updates, closing, ...).
FakeRdpScript ConnectionScript(const ConnectionScriptOptions& options = {}, FakeRdpScript then = {});

struct FakeRdpServerOptions {
  // Self-signed for 127.0.0.1 when absent.
  std::optional<RdpTestCertificate> certificate;
  // Highest TLS version the server speaks (0: OpenSSL's highest).
  int maxTlsVersion = 0;
  // A script still running after this long is stopped, so that a client and a
  // script waiting on each other fail the test instead of hanging it.
  std::chrono::seconds timeout{60};
};

class FakeRdpServer {
 public:
  explicit FakeRdpServer(FakeRdpScript script, FakeRdpServerOptions options = {});
  ~FakeRdpServer();
  FakeRdpServer(const FakeRdpServer&) = delete;
  FakeRdpServer& operator=(const FakeRdpServer&) = delete;

  uint16_t port() const { return port_; }
  std::string address() const;
  std::string Fingerprint() const { return certificate_.Fingerprint(); }
  const RdpTestCertificate& Certificate() const { return certificate_; }

  // Ends the script wherever it is and closes the connection; idempotent.
  void stop();
  void Resume();

  // The client PDUs recorded so far, each whole as it came on the wire.
  std::vector<std::vector<uint8_t>> ClientPdus() const;
  bool WaitForClientPdus(size_t count, std::chrono::milliseconds timeout) const;
  // Waits until the script has ended; empty text when it ran to its end,
  // otherwise what went wrong. Nullopt when it is still running at the timeout.
  std::optional<std::string> WaitDone(std::chrono::milliseconds timeout) const;

 private:
  class Session;
  void run();
  void finish(std::string outcome);

  FakeRdpScript script_;
  RdpTestCertificate certificate_;
  int maxTlsVersion_;
  std::chrono::seconds timeout_;
  int listenFd_ = -1;
  int connFd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::thread watchdog_;

  mutable std::mutex mu_;
  mutable std::condition_variable changed_;
  std::vector<std::vector<uint8_t>> clientPdus_;
  bool stopping_ = false;
  bool resumed_ = false;
  std::optional<std::string> outcome_;
};

// Writes `fingerprint` into the trusted-fingerprints file of `userFolder`.
void TrustFingerprint(const std::string& userFolder, const std::string& fingerprint);

}  // namespace testing_support
