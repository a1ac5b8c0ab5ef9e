// Per-task overhead of the batch engine against the OpenSSH client. Both run
// `true` on the same local sshd with the same key, one task after another. The
// engine's tasks go through the execution pass exactly as queued by the filling
// pass (server row read, fields deciphered, connect, authenticate, run, write
// the outcome, close); the timer periods that pace the passes are left out.

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "batch/engine/ssh_queue.h"
#include "batch/engine/workers.h"
#include "core/clock.h"
#include "core/files.h"
#include "core/settings.h"
#include "store/database.h"
#include "store/schema.h"
#include "support/host_fixture.h"
#include "support/sshd_peer.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

int64_t insert(const char* table, const core::Row& values) {
  auto db = store::M(table, "batch");
  return db ? db->Insert(values).value_or(0) : 0;
}

// Queues `n` tasks of `true` for `sshId`, runs one execution pass and gives its
// duration; every row must have succeeded.
double enginePass(int64_t sshId, int n) {
  int64_t script = insert("scripts", {{"script_name", "noop"}, {"content", "true"}});
  int64_t record = insert("script_record", {{"status", int64_t{1}}});
  for (int i = 0; i < n; ++i) {
    insert("exec_queue", {{"record_id", record}, {"script_id", script}, {"ssh_id", sshId}, {"status", int64_t{0}}});
  }
  batch::engine::SetQueue();
  auto start = Clock::now();
  batch::engine::StartExecQueue();
  double took = secondsSince(start);
  auto db = store::M("exec_queue", "batch");
  int64_t ok = db->Where("record_id = ? AND status = ?", record, 2).Count().value_or(-1);
  if (ok != n) {
    std::fprintf(stderr, "engine: %lld of %d tasks succeeded\n", static_cast<long long>(ok), n);
    std::exit(1);
  }
  return took;
}

int runProcess(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double opensshLoop(const std::vector<std::string>& argv, int n) {
  auto start = Clock::now();
  for (int i = 0; i < n; ++i) {
    if (runProcess(argv) != 0) {
      std::fprintf(stderr, "ssh failed\n");
      std::exit(1);
    }
  }
  return secondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 50;
  if (n < 1 || !testing_support::SshdPeer::Available()) {
    std::fprintf(stderr, "usage: engine_bench [N >= 1]; needs root and /usr/sbin/sshd\n");
    return 2;
  }
  testing_support::TempDir home;
  testing_support::TempDir sshdDir;
  testing_support::SshdPeer sshd(sshdDir.path());
  if (!sshd.ok()) {
    std::fprintf(stderr, "sshd did not start:\n%s\n", sshd.Log().c_str());
    return 1;
  }
  core::settings::SetUserPath(home.path());
  (void)core::MakeDirs(home.path() + "/run", 0700);
  store::CheckDb();
  testing_support::HostFixture host(home.path());
  int64_t keyServer = host.AddServer({.port = sshd.port(),
                                      .username = testing_support::Enciphered(testing_support::SshdPeer::User()),
                                      .private_key = testing_support::Enciphered(sshd.Ed25519Key())});
  int64_t passwordServer = host.AddServer({.port = sshd.port(),
                                           .username = testing_support::Enciphered(testing_support::SshdPeer::User()),
                                           .password = testing_support::Enciphered(testing_support::SshdPeer::Password())});

  std::string keyFile = home.path() + "/id_ed25519";
  (void)core::WriteFile(keyFile, sshd.Ed25519Key());
  ::chmod(keyFile.c_str(), 0600);
  std::vector<std::string> ssh = {"/usr/bin/ssh", "-F", "/dev/null", "-i", keyFile, "-o", "IdentitiesOnly=yes",
                                  "-o", "BatchMode=yes", "-o", "StrictHostKeyChecking=accept-new",
                                  "-o", "UserKnownHostsFile=" + home.path() + "/ssh_known_hosts",
                                  "-o", "GlobalKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR",
                                  "-p", std::to_string(sshd.port()), testing_support::SshdPeer::User() + "@127.0.0.1", "true"};

  // OpenSSH 9 prefers a post-quantum hybrid key exchange, which costs more than
  // the curve25519 exchange the engine's library settles on; the second loop
  // compares like with like.
  std::vector<std::string> sshSameKex = ssh;
  sshSameKex.insert(sshSameKex.begin() + 1, {"-o", "KexAlgorithms=curve25519-sha256"});

  // Warm-up: the host key gets recorded by both clients, caches fill.
  enginePass(keyServer, 2);
  enginePass(passwordServer, 2);
  opensshLoop(ssh, 2);

  double engineKey = enginePass(keyServer, n);
  double enginePassword = enginePass(passwordServer, n);
  double openssh = opensshLoop(ssh, n);
  double opensshSameKex = opensshLoop(sshSameKex, n);

  auto perTask = [n](double total) { return total * 1000.0 / n; };
  std::printf("tasks: %d of `true` on a local sshd (OpenSSH 9.2p1), Release build\n", n);
  std::printf("engine, key auth:       %8.2f ms per task\n", perTask(engineKey));
  std::printf("engine, password auth:  %8.2f ms per task\n", perTask(enginePassword));
  std::printf("ssh client, key auth:   %8.2f ms per task (default kex)\n", perTask(openssh));
  std::printf("ssh client, curve25519:  %8.2f ms per task\n", perTask(opensshSameKex));
  std::printf("ratio engine/ssh (key, default kex):    %5.2f\n", engineKey / openssh);
  std::printf("ratio engine/ssh (key, curve25519 kex): %5.2f\n", engineKey / opensshSameKex);
  return 0;
}
