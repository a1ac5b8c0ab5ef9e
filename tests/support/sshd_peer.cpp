/*
 * Brings up a real sshd on a loopback port for tests. The constructor first runs prepare, which
 * makes the account, the host and client keys and authorized_keys under dir_. It then calls start,
 * which writes a config for a free port and launches the server, for up to three ports. The key
 * and log accessors read files back from dir_. SharedSshd holds one folder and one server as
 * function statics, made on the first call.
 */
#include "support/sshd_peer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include <fmt/format.h>

#include "core/files.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

constexpr const char* kSshd = "/usr/sbin/sshd";

bool ensureAccount() {
  std::string user = SshdPeer::User();
  // useradd runs only when id finds no such user, so later runs reuse the account; the password is
  // set again on each call.
  if (!RunShell(fmt::format("id -u {} >/dev/null 2>&1 || useradd -m -s /bin/sh {} >/dev/null 2>&1", user, user))) {
    return false;
  }
  // The password goes through a pipe, never through a command line.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("chpasswd >/dev/null 2>&1", "w"), ::pclose);
  if (!pipe) return false;
  std::string line = fmt::format("{}:{}\n", user, SshdPeer::Password());
  std::fwrite(line.data(), 1, line.size(), pipe.get());
  // release hands the FILE over so that chpasswd's exit status from pclose decides the result, and
  // the deleter is left with nothing to close.
  return ::pclose(pipe.release()) == 0;
}

// Old files go first, so a pair left over from an earlier run cannot stop ssh-keygen at its
// overwrite prompt.
bool keygen(const std::string& path, const std::string& args) {
  ::unlink(path.c_str());
  ::unlink((path + ".pub").c_str());
  return RunShell(fmt::format("ssh-keygen -q {} -C engine-test -f '{}' >/dev/null 2>&1", args, path));
}

}  // namespace

SshdPeer::SshdPeer(std::string dir) : dir_(std::move(dir)) {
  if (!Available() || !prepare()) return;
  for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) start();
}

bool SshdPeer::Available() { return ::geteuid() == 0 && core::FileExists(kSshd); }

bool SshdPeer::prepare() {
  ::mkdir("/run/sshd", 0755);
  // sshd reads the authorised keys as the test account.
  ::chmod(dir_.c_str(), 0755);
  if (!ensureAccount()) return false;
  // The config names only host_ed25519 as a host key, so foreign_host's key is one this server
  // does not have, for ForeignHostKeyLine.
  bool keys = keygen(dir_ + "/host_ed25519", "-t ed25519 -N ''") && keygen(dir_ + "/foreign_host", "-t ed25519 -N ''") &&
              keygen(dir_ + "/client_ed25519", "-t ed25519 -N ''") &&
              keygen(dir_ + "/client_rsa", "-t rsa -b 2048 -m PEM -N ''") &&
              keygen(dir_ + "/client_protected", "-t ed25519 -N 'not-offered'");
  if (!keys) return false;
  std::string authorised = core::ReadFile(dir_ + "/client_ed25519.pub") + core::ReadFile(dir_ + "/client_rsa.pub") +
                           core::ReadFile(dir_ + "/client_protected.pub");
  return core::WriteFile(dir_ + "/authorized_keys", authorised).has_value() &&
         ::chmod((dir_ + "/authorized_keys").c_str(), 0644) == 0;
}

bool SshdPeer::start() {
  int64_t port = FreeLoopbackPort();
  // StrictModes no keeps sshd from rejecting keys kept in a temporary folder over its ownership
  // and modes. MaxStartups 100 lets many test connections be in setup at once.
  std::string config = fmt::format(
      "Port {}\n"
      "ListenAddress 127.0.0.1\n"
      "HostKey {}/host_ed25519\n"
      "PidFile none\n"
      "UsePAM no\n"
      "PasswordAuthentication yes\n"
      "KbdInteractiveAuthentication no\n"
      "PubkeyAuthentication yes\n"
      "AuthorizedKeysFile {}/authorized_keys\n"
      "StrictModes no\n"
      "AllowUsers {}\n"
      "PermitRootLogin no\n"
      "MaxStartups 100\n"
      "MaxAuthTries 3\n",
      port, dir_, dir_, User());
  if (!core::WriteFile(dir_ + "/sshd_config", config)) return false;
  // -D keeps sshd in the foreground under PeerProcess. -e sends its log to standard error instead
  // of syslog, and Log() reads it from sshd.log.
  if (!process_.Start({kSshd, "-D", "-e", "-f", dir_ + "/sshd_config"}, dir_ + "/sshd.log")) return false;
  if (WaitForListener(port, std::chrono::seconds(10)) && process_.Running()) {
    port_ = port;
    return true;
  }
  process_.Stop();
  return false;
}

std::string SshdPeer::Log() const { return core::ReadFile(dir_ + "/sshd.log"); }
std::string SshdPeer::Ed25519Key() const { return core::ReadFile(dir_ + "/client_ed25519"); }
std::string SshdPeer::RsaPemKey() const { return core::ReadFile(dir_ + "/client_rsa"); }
std::string SshdPeer::ProtectedKey() const { return core::ReadFile(dir_ + "/client_protected"); }

std::string SshdPeer::ForeignHostKeyLine() const {
  std::string pub = core::ReadFile(dir_ + "/foreign_host.pub");
  // The second space ends the key, so 'ssh-ed25519 KEY engine-test' is cut to 'ssh-ed25519 KEY'.
  auto space = pub.find(' ', pub.find(' ') + 1);  // drop the comment
  return fmt::format("[127.0.0.1]:{} {}\n", port_, pub.substr(0, space));
}

SshdPeer& SharedSshd() {
  static TempDir dir;
  static SshdPeer peer(dir.path());
  return peer;
}

}  // namespace testing_support
