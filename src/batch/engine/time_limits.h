#pragma once
// How long the engine waits for each stage of a task. The engine runs one task
// at a time for the whole service, so every stage that waits on a remote peer is
// bounded: a proxy or server that stops answering must cost one task, never
// every task queued behind it.

#include <chrono>
#include <cstddef>

namespace batch::engine {

struct TimeLimits {
  // The SOCKS5 exchange with the local proxy, including the proxy's own connect
  // to the server, which is why it matches the direct path's connect limit.
  std::chrono::milliseconds socks = std::chrono::seconds(30);
  // From the first byte of the SSH handshake to an open session; also bounds the
  // wait for the server's answer to the exec request.
  std::chrono::milliseconds handshake = std::chrono::seconds(30);
  // A command's whole run. Long enough for package upgrades and similar jobs,
  // short enough that a hung command frees the engine within the half hour.
  std::chrono::milliseconds command = std::chrono::minutes(30);
  // Output kept per command; the rest is read and dropped so the command can
  // finish, and a note says so.
  std::size_t outputCap = 16u << 20;
};

TimeLimits Limits();
// Tests shorten the limits; the service keeps the defaults.
void SetLimits(const TimeLimits& limits);

}  // namespace batch::engine
