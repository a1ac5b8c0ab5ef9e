#pragma once
// Child processes for the real peers of the engine tests (sshd, microsocks):
// started with their output in a file, stopped with the test process at the
// latest, and waited for with a bound.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class PeerProcess {
 public:
  PeerProcess() = default;
  ~PeerProcess() { Stop(); }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // Runs argv[0] (an absolute path) with standard output and error in `logPath`.
  bool Start(const std::vector<std::string>& argv, const std::string& logPath);
  bool Running();
  void Stop();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// A loopback port that was free a moment ago.
int64_t FreeLoopbackPort();
// A blocking connection to 127.0.0.1:port, or -1.
int ConnectLoopback(int64_t port);
// Waits (bounded) until 127.0.0.1:port accepts a connection.
bool WaitForListener(int64_t port, std::chrono::milliseconds limit);
// Runs a shell command line; true when it exits 0.
bool RunShell(const std::string& command);

}  // namespace testing_support
