// Relay throughput of the bridge: fast-path updates from the scripted RDP server
// through the running service to a WebSocket client, beside GetUpdate alone on
// the same server; and the service's resident memory per open session.
//
//   bridge_bench [updates] [update-bytes] [sessions]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/settings.h"
#include "rdp/client/client.h"
#include "support/fake_rdp_server.h"
#include "support/service_process.h"
#include "support/temp_dir.h"
#include "support/ws_client.h"

using namespace testing_support;
using Clock = std::chrono::steady_clock;

namespace {

// Finds the "VmRSS:" label in /proc/<pid>/status and parses the number after its six characters;
// std::stol skips the leading spaces and stops at " kB", so "VmRSS:    51234 kB" gives 51234, and
// a missing label gives -1.
long residentKiB(pid_t pid) {
  std::string status = core::ReadFile("/proc/" + std::to_string(pid) + "/status");
  size_t at = status.find("VmRSS:");
  return at == std::string::npos ? -1 : std::stol(status.substr(at + 6));
}

// MB here means 1e6 bytes: 20000 updates of 8000 bytes in 2 s print 10000 updates/s and 80.0 MB/s.
void report(const char* what, size_t n, size_t bytes, Clock::duration took) {
  double s = std::chrono::duration<double>(took).count();
  std::printf("%-22s %8zu updates %10.0f updates/s %8.1f MB/s\n", what, n, n / s, bytes / s / 1e6);
}

// Measures the RDP client in this process against its own scripted server, with the user path
// pointed at the home where the server's fingerprint was just trusted; returns updates per second,
// or 0 on any failure.
double direct(const std::string& home, size_t n, const std::vector<uint8_t>& update) {
  FakeRdpServer server(ConnectionScript({}, {SendUntilClosed(update)}));
  TrustFingerprint(home, server.Fingerprint());
  core::settings::SetUserPath(home);
  auto client = rdp::NewClient(server.address(), "bench", "bench", 1024, 768);
  if (!client || !(*client)->Connect()) return 0;
  size_t bytes = 0;
  auto start = Clock::now();
  for (size_t i = 0; i < n; ++i) {
    auto u = (*client)->GetUpdate();
    if (!u) return 0;
    bytes += u->Data.size();
  }
  // The timed span covers only the reads, not the connect or the close.
  auto took = Clock::now() - start;
  report("GetUpdate alone", n, bytes, took);
  (void)(*client)->Close();
  return n / std::chrono::duration<double>(took).count();
}

// Here the service makes the RDP connection named in the query string, and each WebSocket message
// counts as one update, its payload as the bytes.
double relayed(ServiceProcess& service, const std::string& home, size_t n, const std::vector<uint8_t>& update) {
  FakeRdpServer server(ConnectionScript({}, {SendUntilClosed(update)}));
  TrustFingerprint(home, server.Fingerprint());
  WsClient ws;
  if (!ws.Open(service.port(), "/rdp/connect?host=" + server.address() + "&user=b&password=b&width=1024&height=768")) return 0;
  WsMessage m;
  size_t bytes = 0;
  auto start = Clock::now();
  for (size_t i = 0; i < n; ++i) {
    if (!ws.Read(m)) return 0;
    bytes += m.data.size();
  }
  auto took = Clock::now() - start;
  report("through the bridge", n, bytes, took);
  ws.Close();
  return n / std::chrono::duration<double>(took).count();
}

// Each session gets its own server that sends one 4000-byte bitmap update and then records until
// closed; one message is read before the next session starts, so every session counted is live.
// The vectors keep all servers and clients open until after the second reading.
void memoryPerSession(ServiceProcess& service, const std::string& home, int sessions) {
  long before = residentKiB(service.pid());
  std::vector<std::unique_ptr<FakeRdpServer>> servers;
  std::vector<std::unique_ptr<WsClient>> clients;
  for (int i = 0; i < sessions; ++i) {
    servers.push_back(std::make_unique<FakeRdpServer>(ConnectionScript({}, {Send(rdp_server::BitmapUpdate(4000)), RecordUntilClosed()})));
    TrustFingerprint(home, servers.back()->Fingerprint());
    clients.push_back(std::make_unique<WsClient>());
    WsMessage m;
    if (!clients.back()->Open(service.port(), "/rdp/connect?host=" + servers.back()->address() + "&user=b&password=b&width=1024&height=768") ||
        !clients.back()->Read(m)) {
      // On a failed session no memory figure is printed.
      std::printf("session %d failed\n", i);
      return;
    }
  }
  long after = residentKiB(service.pid());
  std::printf("resident memory: %ld KiB idle, %ld KiB with %d sessions, %.0f KiB per session\n", before, after, sessions,
              static_cast<double>(after - before) / sessions);
  for (auto& c : clients) c->Close();
}

}  // namespace

// Defaults are 20000 updates of 8000 bytes and 20 sessions; the direct run happens before the
// service process is started, and the service shares the same home.
int main(int argc, char** argv) {
  size_t n = argc > 1 ? std::stoul(argv[1]) : 20000;
  size_t size = argc > 2 ? std::stoul(argv[2]) : 8000;
  int sessions = argc > 3 ? std::stoi(argv[3]) : 20;
  TempDir dir;
  std::string home = dir / "home";
  core::MakeDirs(home + "/data", 0755);
  auto update = rdp_server::BitmapUpdate(size);
  double alone = direct(home, n, update);
  ServiceProcess service(home, {}, dir.path());
  if (!service.WaitReady()) return 1;
  double bridged = relayed(service, home, n, update);
  // Printed only when the direct run succeeded, so the ratio never divides by zero.
  if (alone > 0) std::printf("ratio bridge / GetUpdate alone: %.2f\n", bridged / alone);
  memoryPerSession(service, home, sessions);
  return 0;
}
