#pragma once
// Runs build/companion as a real process on a user folder, for tests that need
// the whole service: it waits until port.pl names a port that answers, and
// terminates the process when the object goes away.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class ServiceProcess {
 public:
  // Starts the service with --user_path=<userPath> plus `extraArgs`; its standard
  // output and error go to files in `userPath` + "/../" unless `outputDir` is given.
  explicit ServiceProcess(std::string userPath, std::vector<std::string> extraArgs = {}, std::string outputDir = "");
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  // Waits (bounded) until the service answers on the port named by run/port.pl.
  bool WaitReady(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Waits (bounded) until the standard output holds `text`.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10));
  int64_t port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string Stdout() const;
  std::string Stderr() const;
  void Stop();

 private:
  std::string userPath_;
  std::string stdoutPath_;
  std::string stderrPath_;
  pid_t pid_ = -1;
  int64_t port_ = 0;
};

// Whether something accepts TCP connections on 127.0.0.1:port.
bool PortAnswers(int64_t port);

}  // namespace testing_support
