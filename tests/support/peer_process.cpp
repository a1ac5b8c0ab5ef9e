/*
 * Process and loopback-socket helpers for tests that drive real peers. PeerProcess forks a child,
 * sends its output to a log file and execs the given binary. Running reaps the child without
 * blocking, and Stop moves from SIGTERM to SIGKILL after five seconds. Start calls Stop first, so
 * one object holds at most one child. The free functions work on loopback ports: FreeLoopbackPort
 * lets the kernel choose one, ConnectLoopback and WaitForListener probe for a listener, and
 * RunShell reports whether a shell command succeeded.
 */
#include "support/peer_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace testing_support {

bool PeerProcess::Start(const std::vector<std::string>& argv, const std::string& logPath) {
  Stop();
  // The parent's pid is taken before the fork so the child can later tell whether its parent
  // already died.
  pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // The peer must not outlive a test process that dies before its clean-up.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent exited between fork and prctl, the death signal would never arrive because the
    // child was already reparented. So the child exits with 126 instead of running orphaned.
    if (::getppid() != parent) ::_exit(126);
    // When the log cannot be opened, the child keeps the stdout and stderr it inherited.
    int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
      ::dup2(log, 1);
      ::dup2(log, 2);
    }
    std::vector<char*> args;
    // execv needs mutable char* pointers. The strings stay alive because exec either replaces the
    // process image or _exit(127) follows.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return true;
}

bool PeerProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // waitpid returns 0 while the child is alive. Any other result, a reaped exit or an error,
  // clears pid_ so no later call waits on a pid that may have been reused.
  if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
  pid_ = -1;
  return false;
}

void PeerProcess::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  // Polls every 10 ms. Once the 5 s deadline passes, the child gets SIGKILL and a blocking wait
  // reaps it.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
}

int64_t FreeLoopbackPort() {
  // Binding to port 0 makes the kernel pick a port. The socket is closed before returning, so
  // another process can take the port before the caller binds it.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

int ConnectLoopback(int64_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool WaitForListener(int64_t port, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int fd = ConnectLoopback(port);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool RunShell(const std::string& command) {
  int rc = std::system(command.c_str());
  // std::system returns -1 when no shell could be started. Otherwise only a normal exit with
  // status 0 counts, so death by a signal gives false.
  return rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

}  // namespace testing_support
