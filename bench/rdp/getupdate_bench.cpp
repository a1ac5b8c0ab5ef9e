// GetUpdate throughput against a local TLS server that sends fast-path bitmap
// updates as fast as it can, beside the ceiling: the same bytes read through
// OpenSSL alone (SSL_read into a 64 KiB buffer, no parsing).
//
// Each figure is the best of three runs, the two kinds taking turns, since the
// server and the reader share the machine's cores with whatever else runs.
//
// Usage: rdp_getupdate_bench [seconds per run, default 5]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/log.h"
#include "core/settings.h"
#include "rdp/client/client.h"
#include "support/fake_rdp_server.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace testing_support;

// Both figures come from the same run and the same elapsed time.
struct Rate {
  double megabytesPerSecond = 0;
  double updatesPerSecond = 0;
};

// Enough updates back to back that the server's writes are large.
std::vector<uint8_t> updateBatch(size_t updateSize) {
  // The single PDU is repeated until the batch reaches 256 KiB; a PDU of 8000 bytes would be
  // copied 33 times, giving 264000 bytes.
  auto one = rdp_server::BitmapUpdate(updateSize);
  std::vector<uint8_t> batch;
  while (batch.size() < 256 * 1024) batch.insert(batch.end(), one.begin(), one.end());
  return batch;
}

// MB here is 1e6 bytes.
Rate measure(size_t bytes, size_t updates, Clock::duration elapsed) {
  double seconds = std::chrono::duration<double>(elapsed).count();
  return {static_cast<double>(bytes) / seconds / 1e6, static_cast<double>(updates) / seconds};
}

// Every run gets a fresh temporary user path, and the server's timeout is the duration plus 30 s,
// so it outlives the read loop.
Rate getUpdateRate(size_t updateSize, std::chrono::seconds duration) {
  TempDir folder;
  core::settings::SetUserPath(folder.path());
  FakeRdpServer server(ConnectionScript({}, {SendUntilClosed(updateBatch(updateSize))}),
                       {.certificate = std::nullopt, .maxTlsVersion = 0, .timeout = duration + std::chrono::seconds(30)});
  TrustFingerprint(folder.path(), server.Fingerprint());
  auto c = rdp::NewClient(server.address(), "bench", "bench", 1024, 768);
  if (!c || !(*c)->Connect()) {
    std::fprintf(stderr, "cannot connect to the bench server\n");
    std::exit(1);
  }
  size_t bytes = 0, updates = 0;
  auto start = Clock::now();
  auto end = start + duration;
  // The clock is checked only between updates, so a run can overrun by one GetUpdate.
  while (Clock::now() < end) {
    auto update = (*c)->GetUpdate();
    if (!update) {
      std::fprintf(stderr, "GetUpdate: %s\n", update.error().Text().c_str());
      std::exit(1);
    }
    // The header counts 2 bytes while data plus 2 stays within 0x7F and 3 beyond: 100 bytes of
    // data count as 102, 8000 as 8003. This keeps the count comparable to the raw TLS bytes.
    bytes += update->Data.size() + (update->Data.size() + 2 > 0x7F ? 3 : 2);  // the PDU header too
    ++updates;
  }
  auto elapsed = Clock::now() - start;
  (*c)->Close();
  return measure(bytes, updates, elapsed);
}

// The server only starts TLS and streams, with no RDP exchange; the reader is a plain loopback
// socket with Nagle off and a default OpenSSL client, and any failure exits.
Rate rawTLSRate(size_t updateSize, std::chrono::seconds duration) {
  FakeRdpServer server({StartTls(), SendUntilClosed(updateBatch(updateSize))},
                       {.certificate = std::nullopt, .maxTlsVersion = 0, .timeout = duration + std::chrono::seconds(30)});
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(server.port());
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::exit(1);
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  SSL* ssl = SSL_new(ctx);
  SSL_set_fd(ssl, fd);
  if (SSL_connect(ssl) != 1) std::exit(1);

  std::vector<uint8_t> buffer(65536);
  size_t bytes = 0;
  auto start = Clock::now();
  auto end = start + duration;
  while (Clock::now() < end) {
    int n = SSL_read(ssl, buffer.data(), static_cast<int>(buffer.size()));
    if (n <= 0) std::exit(1);
    bytes += static_cast<size_t>(n);
  }
  auto elapsed = Clock::now() - start;
  // Updates are estimated as whole PDUs in the bytes read, so a trailing partial PDU is dropped.
  size_t pduSize = rdp_server::BitmapUpdate(updateSize).size();
  ::shutdown(fd, SHUT_RDWR);
  SSL_free(ssl);
  SSL_CTX_free(ctx);
  ::close(fd);
  return measure(bytes, bytes / pduSize, elapsed);
}

}  // namespace

// The log goes to /dev/null so it stays out of the Markdown table; for each size, three runs
// alternate raw TLS then GetUpdate, and the best of each by MB/s is kept.
int main(int argc, char** argv) {
  std::chrono::seconds duration(argc > 1 ? std::atoi(argv[1]) : 5);
  core::SetLogFile(std::fopen("/dev/null", "w"));
  fmt::print("| update size | GetUpdate MB/s | GetUpdate updates/s | OpenSSL alone MB/s | ratio |\n");
  fmt::print("|---|---|---|---|---|\n");
  for (size_t size : {1000, 8000, 16000}) {
    Rate ceiling, client;
    for (int run = 0; run < 3; ++run) {
      Rate c = rawTLSRate(size, duration);
      if (c.megabytesPerSecond > ceiling.megabytesPerSecond) ceiling = c;
      Rate g = getUpdateRate(size, duration);
      if (g.megabytesPerSecond > client.megabytesPerSecond) client = g;
    }
    fmt::print("| {} B | {:.0f} | {:.0f} | {:.0f} | {:.2f} |\n", size, client.megabytesPerSecond,
               client.updatesPerSecond, ceiling.megabytesPerSecond,
               client.megabytesPerSecond / ceiling.megabytesPerSecond);
    // Each row appears as soon as its size is done, even when stdout is piped.
    std::fflush(stdout);
  }
  return 0;
}
