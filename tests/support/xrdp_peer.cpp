/*
 * Runs xrdp and xrdp-sesman as a real RDP server for tests. start checks the needed files and root
 * and takes an exclusive lock file shared by all runs on the machine. It stops if the session
 * manager's fixed port already answers. It then prepares the test account with a fresh random
 * password and writes copies of the system ini files, edited for a loopback port, TLS and a new
 * self-signed certificate. Last it launches both daemons and waits for xrdp to listen. The
 * destructor ends the processes below the daemons, stops the daemons and closes the lock
 * descriptor.
 */
#include "support/xrdp_peer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <openssl/pem.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "core/files.h"
#include "rdp/client/net/certificate_trust.h"

namespace testing_support {

namespace {

using namespace std::chrono_literals;

constexpr const char* kUser = "companion-rdp";
constexpr const char* kLockPath = "/tmp/companion-xrdp-peer.lock";
constexpr int64_t kSesmanPort = 3350;  // from /etc/xrdp/sesman.ini, which xrdp reads to find it
constexpr auto kLockWait = 300s;
constexpr auto kListenWait = 20s;

const char* const kRequiredFiles[] = {"/usr/sbin/xrdp", "/usr/sbin/xrdp-sesman", "/usr/bin/xterm",
                                      "/usr/lib/xorg/Xorg", "/etc/xrdp/xrdp.ini", "/etc/xrdp/sesman.ini",
                                      "/usr/share/xrdp/socksetup", "/usr/bin/openssl"};

// Twelve random bytes become 24 lowercase hex digits after a fixed prefix, so each run gets a new
// password; a byte 0x0a is written '0a'.
std::string randomPassword() {
  unsigned char bytes[12];
  RAND_bytes(bytes, sizeof bytes);
  std::string out = "Rdp-";
  for (unsigned char b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

// Sets `key` in the given section of an ini text, replacing the line that sets
// it or, when none does, adding one after the section header.
std::string setIni(std::string text, const std::string& section, const std::string& key, const std::string& value) {
  std::istringstream in(text);
  std::string line, out, current;
  bool done = false;
  while (std::getline(in, line)) {
    // A header closes the section before it. If that was the target and no line set the key, the
    // setting is added there, at the end of that section and just before the next header.
    if (line.starts_with('[')) {
      if (current == section && !done) {
        out += key + "=" + value + "\n";
        done = true;
      }
      current = line.substr(1, line.find(']') - 1);
    }
    // A line commented out with a leading '#', such as '#port=3389', is replaced as well, so a
    // setting the file only mentions becomes a live one.
    std::string bare = line.starts_with('#') ? line.substr(1) : line;
    if (current == section && !done && bare.starts_with(key + "=")) {
      out += key + "=" + value + "\n";
      done = true;
      continue;
    }
    out += line + "\n";
  }
  // If the text ends inside the target section, the line is appended. Otherwise a new section
  // header is appended with it.
  if (!done) out += (current == section ? "" : "[" + section + "]\n") + key + "=" + value + "\n";
  return out;
}

// Applies the settings one after another to the text and writes the file once. A read error
// returns through TRY before anything is written.
core::Status editIni(const std::string& path, const std::string& section,
                     const std::vector<std::pair<std::string, std::string>>& settings) {
  std::string text = TRY(core::ReadFileBytes(path));
  for (const auto& [key, value] : settings) text = setIni(text, section, key, value);
  return core::WriteFile(path, text);
}

// Every process below `roots` in the process tree, deepest first.
std::vector<pid_t> descendantsOf(const std::set<pid_t>& roots) {
  std::multimap<pid_t, pid_t> children;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return {};
  while (dirent* entry = ::readdir(proc)) {
    pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream stat(fmt::format("/proc/{}/stat", pid));
    std::string content((std::istreambuf_iterator<char>(stat)), {});
    // The command name in parentheses may hold spaces or ')', so fields are read after the last
    // ')'. For example, '123 (Xorg) S 45 ...' gives state S and parent 45.
    size_t close = content.rfind(')');
    // A process that exits while it is read leaves a short or empty text.
    if (close == std::string::npos || close + 2 > content.size()) continue;
    std::istringstream rest(content.substr(close + 2));
    char state;
    pid_t ppid;
    if (rest >> state >> ppid) children.emplace(ppid, pid);
  }
  ::closedir(proc);
  std::vector<pid_t> out;
  // A stack walk records each child when it is found, and a child's own children are found later.
  // Reversing the list therefore puts deeper processes before their parents.
  std::vector<pid_t> todo(roots.begin(), roots.end());
  while (!todo.empty()) {
    pid_t p = todo.back();
    todo.pop_back();
    auto [from, to] = children.equal_range(p);
    for (auto it = from; it != to; ++it) {
      out.push_back(it->second);
      todo.push_back(it->second);
    }
  }
  return {out.rbegin(), out.rend()};
}

// A process that has ended but was not yet reaped counts as gone.
bool alive(pid_t pid) {
  std::ifstream stat(fmt::format("/proc/{}/stat", pid));
  std::string content((std::istreambuf_iterator<char>(stat)), {});
  size_t close = content.rfind(')');
  // A missing /proc entry reads as empty text and counts as gone. Otherwise the state letter just
  // after ') ' is compared with Z.
  return close != std::string::npos && close + 2 < content.size() && content[close + 2] != 'Z';
}

}  // namespace

// The logs are read after start fails, so the error carries the daemons' output. Returning
// destroys the peer, which stops what was started and releases the lock.
core::Result<std::unique_ptr<XrdpPeer>> XrdpPeer::Start() {
  std::unique_ptr<XrdpPeer> peer(new XrdpPeer);
  if (auto started = peer->start(); !started) {
    return core::Fail(core::Error::WrapText(started.error().Text() + "\n" + peer->Logs(), started.error()));
  }
  return peer;
}

core::Status XrdpPeer::start() {
  for (const char* file : kRequiredFiles) {
    if (!core::FileExists(file)) return core::Fail(fmt::format("{} is missing: run scripts/deps", file));
  }
  if (::geteuid() != 0) return core::Fail("the xrdp peer needs root to make its test account");

  // O_CLOEXEC keeps the daemons started later from inheriting the lock descriptor, so the lock
  // ends with this peer.
  lockFd_ = ::open(kLockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lockFd_ < 0) return core::Fail(fmt::format("cannot open {}", kLockPath));
  auto lockDeadline = std::chrono::steady_clock::now() + kLockWait;
  // A non-blocking flock is retried every 100 ms, so the wait can give up after kLockWait.
  while (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    if (std::chrono::steady_clock::now() > lockDeadline) return core::Fail("another xrdp peer held the lock too long");
    std::this_thread::sleep_for(100ms);
  }
  // A successful connection means another session manager holds the fixed port, and this peer
  // could not run its own beside it.
  if (int fd = ConnectLoopback(kSesmanPort); fd >= 0) {
    ::close(fd);
    return core::Fail(fmt::format("port {} is taken: another xrdp session manager runs", kSesmanPort));
  }

  user_ = kUser;
  password_ = randomPassword();
  if (!RunShell(fmt::format("id -u {0} >/dev/null 2>&1 || useradd -m -s /bin/sh {0}", user_))) {
    return core::Fail("useradd failed");
  }
  // chpasswd reads the password from standard input, so it shows in no process list.
  FILE* chpasswd = ::popen("chpasswd", "w");
  if (chpasswd == nullptr) return core::Fail("chpasswd failed");
  std::fprintf(chpasswd, "%s:%s\n", user_.c_str(), password_.c_str());
  if (::pclose(chpasswd) != 0) return core::Fail("chpasswd failed");
  std::string home = fmt::format("/home/{}", user_);
  // The file is written as root, so chown hands it to the account whose session runs it.
  TRY_VOID(core::WriteFile(home + "/.xsession", "exec xterm\n"));
  if (!RunShell(fmt::format("chown {0}: {1}/.xsession", user_, home))) return core::Fail("chown failed");
  if (!RunShell("sh /usr/share/xrdp/socksetup")) return core::Fail("socksetup failed");

  TRY_VOID(writeConfig());
  // -n keeps each daemon in the foreground so PeerProcess tracks it, and -c points it at the
  // edited copy in dir_.
  if (!sesman_.Start({"/usr/sbin/xrdp-sesman", "-n", "-c", dir_ / "sesman.ini"}, dir_ / "sesman.out")) {
    return core::Fail("cannot start xrdp-sesman");
  }
  if (!xrdp_.Start({"/usr/sbin/xrdp", "-n", "-c", dir_ / "xrdp.ini"}, dir_ / "xrdp.out")) {
    return core::Fail("cannot start xrdp");
  }
  if (!WaitForListener(port_, kListenWait)) return core::Fail(fmt::format("xrdp does not listen on {}", port_));
  return core::Ok();
}

core::Status XrdpPeer::writeConfig() {
  std::string cert = dir_ / "cert.pem", key = dir_ / "key.pem";
  if (!RunShell(fmt::format("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                            "-keyout {} -out {} >/dev/null 2>&1",
                            key, cert))) {
    return core::Fail("openssl req failed");
  }
  FILE* pem = std::fopen(cert.c_str(), "r");
  if (pem == nullptr) return core::Fail("no certificate");
  X509* x509 = PEM_read_X509(pem, nullptr, nullptr, nullptr);
  std::fclose(pem);
  if (x509 == nullptr) return core::Fail("unreadable certificate");
  fingerprint_ = rdp::net::CertificateFingerprint(x509);
  X509_free(x509);

  port_ = FreeLoopbackPort();
  std::string xrdpIni = dir_ / "xrdp.ini", sesmanIni = dir_ / "sesman.ini";
  TRY_VOID(core::WriteFile(xrdpIni, TRY(core::ReadFileBytes("/etc/xrdp/xrdp.ini"))));
  TRY_VOID(core::WriteFile(sesmanIni, TRY(core::ReadFileBytes("/etc/xrdp/sesman.ini"))));
  TRY_VOID(editIni(xrdpIni, "Globals",
                   {{"port", fmt::format("tcp://127.0.0.1:{}", port_)},
                    {"security_layer", "tls"},
                    {"certificate", cert},
                    {"key_file", key},
                    {"autorun", "Xorg"},
                    {"require_credentials", "true"},
                    {"bulk_compression", "false"}}));
  TRY_VOID(editIni(xrdpIni, "Logging", {{"LogFile", dir_ / "xrdp.log"}, {"EnableSyslog", "false"}}));
  // KillDisconnected ends a session when its client goes away, so a test's session does not stay
  // behind.
  TRY_VOID(editIni(sesmanIni, "Sessions", {{"KillDisconnected", "true"}}));
  TRY_VOID(editIni(sesmanIni, "Logging", {{"LogFile", dir_ / "sesman.log"}, {"EnableSyslog", "false"}}));
  TRY_VOID(editIni(sesmanIni, "ChansrvLogging", {{"EnableSyslog", "false"}}));
  return core::Ok();
}

std::string XrdpPeer::address() const { return fmt::format("127.0.0.1:{}", port_); }

std::string XrdpPeer::Logs() const {
  std::string out;
  for (const char* name : {"sesman.out", "sesman.log", "xrdp.out", "xrdp.log"}) {
    std::string text = core::ReadFile(dir_ / name);
    // Each file is cut to its last 3000 characters, so a long log cannot swamp the failure
    // message.
    if (text.size() > 3000) text = text.substr(text.size() - 3000);
    out += fmt::format("--- {}\n{}", name, text);
  }
  return out;
}

void XrdpPeer::stopAll() {
  // The session manager's sessions (Xorg, the session itself, the channel
  // server) are its descendants; they go first, then the two daemons.
  std::set<pid_t> roots;
  for (pid_t pid : {sesman_.pid(), xrdp_.pid()}) {
    if (pid > 0) roots.insert(pid);
  }
  auto below = descendantsOf(roots);
  // All descendants get SIGTERM first and then share one five-second deadline. Any still alive
  // after it, zombies aside, get SIGKILL.
  for (pid_t pid : below) ::kill(pid, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + 5s;
  for (pid_t pid : below) {
    while (alive(pid) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    if (alive(pid)) ::kill(pid, SIGKILL);
  }
  xrdp_.Stop();
  sesman_.Stop();
}

XrdpPeer::~XrdpPeer() {
  stopAll();
  if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
}

}  // namespace testing_support
