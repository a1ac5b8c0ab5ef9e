// The start sequence: settle the user folder and the logger, start the
// background tasks, then serve HTTP on the first free port from 61414 upward.

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "batch/api/routes.h"
#include "batch/engine/workers.h"
#include "bridge/connect.h"
#include "config/set_user_env.h"
#include "config/user_env.h"
#include "core/log.h"
#include "core/settings.h"
#include "http/routes.h"
#include "http/server.h"
#include "store/schema.h"

extern char** environ;

namespace {

std::vector<std::string> environment() {
  std::vector<std::string> out;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) out.emplace_back(*e);
  return out;
}

void registerRoutes() {
  batch::api::RegisterRoutes(http::Routes());
  config::RegisterRoutes(http::Routes());
  bridge::RegisterRoutes(http::Routes());
}

[[noreturn]] void startServer() {
  std::string userPath = core::settings::UserPath();
  config::WritePidFile(userPath);
  for (;;) {
    int64_t port = core::settings::ListenPort();
    if (port > 65535) {
      core::Print("server start error:  no free port between 61414 and 65535");
      std::exit(1);
    }
    config::WritePortFile(core::settings::UserPath(), port);
    auto served = http::Serve(port);
    core::Print("server start error:  " + (served ? std::string("server stopped") : served.error().Text()));
    core::settings::SetListenPort(port + 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerRoutes();

  const char* home = std::getenv("HOME");
  std::vector<std::string> args(argv, argv + argc);
  std::string userPath = config::ScanUserPath(args, home != nullptr ? home : "");
  if (!userPath.empty()) {
    config::OpenLogFile(userPath);
  } else {
    userPath = config::AppDataUserPath(environment());
  }
  core::settings::SetUserPath(userPath);
  core::settings::SetOsType("darwin");

  std::thread(store::CheckDb).detach();
  batch::engine::WorkerStart();
  startServer();
}
