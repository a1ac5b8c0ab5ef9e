#pragma once
// A real OpenSSH server on 127.0.0.1 for the engine tests: its own
// configuration and host key in a folder of its own, a local test account that
// logs in with a password or with the client keys made here.
//
// Needs root (the account is created with useradd and given its password with
// chpasswd); Available() says whether it can run here.

#include <cstdint>
#include <string>

#include "support/peer_process.h"

namespace testing_support {

class SshdPeer {
 public:
  // Makes keys and configuration under `dir` and starts the server.
  explicit SshdPeer(std::string dir);
  ~SshdPeer() { Stop(); }

  static bool Available();
  static std::string User() { return "engtest"; }
  // The account's password; tests never print it.
  static std::string Password() { return "Eng-peer-pw-4817"; }

  bool ok() const { return port_ > 0; }
  int64_t port() const { return port_; }
  const std::string& dir() const { return dir_; }
  std::string Log() const;
  void Stop() { process_.Stop(); }

  // Authorised client keys, as their private key texts.
  std::string Ed25519Key() const;  // OpenSSH form
  std::string RsaPemKey() const;   // PEM (PKCS#1) form
  // A key that is authorised but protected by a passphrase.
  std::string ProtectedKey() const;
  // A known_hosts line for this server's port with a key it does not have.
  std::string ForeignHostKeyLine() const;

 private:
  bool prepare();
  bool start();

  std::string dir_;
  int64_t port_ = 0;
  PeerProcess process_;
};

// One server shared by every test of the process, started on first use.
SshdPeer& SharedSshd();

}  // namespace testing_support
