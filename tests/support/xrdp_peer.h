#pragma once
// A real RDP server for the client tests: xrdp and its session manager from
// Debian, started on 127.0.0.1 with TLS security and a certificate of their
// own, logging in a local test account whose session runs xterm.
//
// Needs root (the account is made with useradd and chpasswd) and the packages
// that scripts/deps installs. When something is missing or does not start,
// Start fails with the reason; tests must treat that as a failure, not a skip.
// The session manager's port comes from the system's /etc/xrdp/sesman.ini and
// cannot be chosen per run, so runs on one machine take turns through a lock.

#include <memory>
#include <string>

#include "core/error.h"
#include "support/peer_process.h"
#include "support/temp_dir.h"

namespace testing_support {

class XrdpPeer {
 public:
  static core::Result<std::unique_ptr<XrdpPeer>> Start();
  ~XrdpPeer();
  XrdpPeer(const XrdpPeer&) = delete;
  XrdpPeer& operator=(const XrdpPeer&) = delete;

  std::string address() const;
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  // SHA-256 of xrdp's certificate, colon-separated.
  const std::string& Fingerprint() const { return fingerprint_; }
  // The last lines of both logs, for a failure message.
  std::string Logs() const;

 private:
  XrdpPeer() = default;
  core::Status start();
  core::Status writeConfig();
  void stopAll();

  TempDir dir_;
  int lockFd_ = -1;
  int64_t port_ = 0;
  std::string user_;
  std::string password_;
  std::string fingerprint_;
  PeerProcess sesman_;
  PeerProcess xrdp_;
};

}  // namespace testing_support
