/*
 * Launches the companion binary as a child process on a user folder and observes it from outside.
 * The constructor forks and execs at once, sending output to files named for this instance.
 * WaitReady then polls run/port.pl and a loopback connect until the port answers, recording that
 * port. WaitForOutput polls the stdout file for a text. Stop sends SIGTERM and blocks until the
 * child is reaped, and the destructor calls it.
 */
#include "support/service_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "core/files.h"
#include "core/strconv.h"
#include "support/peer_process.h"

namespace testing_support {

// Connects and closes at once. Only whether the connect succeeded matters.
bool PortAnswers(int64_t port) {
  int fd = ConnectLoopback(port);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

ServiceProcess::ServiceProcess(std::string userPath, std::vector<std::string> extraArgs, std::string outputDir)
    : userPath_(std::move(userPath)) {
  // By default the output files go to the parent folder of the user folder.
  if (outputDir.empty()) outputDir = userPath_ + "/..";
  static int counter = 0;
  // The pid plus a process-wide counter keeps file names distinct across test processes and across
  // several services in one process, e.g. "service-4242-3.out".
  std::string tag = std::to_string(::getpid()) + "-" + std::to_string(++counter);
  stdoutPath_ = outputDir + "/service-" + tag + ".out";
  stderrPath_ = outputDir + "/service-" + tag + ".err";
  std::vector<std::string> args = {COMPANION_BINARY, "--user_path=" + userPath_};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  pid_ = ::fork();
  if (pid_ == 0) {
    int out = ::open(stdoutPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    // execv needs char*, and data() on a non-const string provides it.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
}

ServiceProcess::~ServiceProcess() { Stop(); }

void ServiceProcess::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

bool ServiceProcess::WaitReady(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // port.pl is read again on every round. Any value not above 0 keeps the loop waiting, and a
    // named port must also accept a connection.
    int64_t port = core::StringToInt(core::ReadFile(userPath_ + "/run/port.pl"));
    if (port > 0 && PortAnswers(port)) {
      port_ = port;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool ServiceProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Stdout().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string ServiceProcess::Stdout() const { return core::ReadFile(stdoutPath_); }
std::string ServiceProcess::Stderr() const { return core::ReadFile(stderrPath_); }

}  // namespace testing_support
