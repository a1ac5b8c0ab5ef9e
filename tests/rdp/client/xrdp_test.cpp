// The client against a real RDP server: xrdp with an Xorg session running xterm.

#include <gtest/gtest.h>

#include <future>

#include "rdp/client/client.h"
#include "support/hex.h"
#include "support/rdp_client_fixture.h"
#include "support/xrdp_peer.h"

namespace rdp {
namespace {

using namespace std::chrono_literals;
using testing_support::Hex;

constexpr uint8_t kBitmapUpdate = 0x1;
constexpr uint8_t kCompressionUsed = 0x2;

// The update codes in one fast-path update array.
std::vector<uint8_t> updateCodes(std::span<const uint8_t> updates) {
  std::vector<uint8_t> codes;
  wire::Reader r(updates);
  while (!r.Empty()) {
    auto header = r.u8();
    if (!header) break;
    codes.push_back(*header & 0x0F);
    if ((*header >> 6) == kCompressionUsed && !r.Skip(1)) break;
    auto size = r.u16le();
    if (!size || !r.Skip(*size)) break;
  }
  return codes;
}

// Closes the client when a test runs too long, so that a blocked GetUpdate ends.
class Deadline {
 public:
  Deadline(client& c, std::chrono::seconds limit)
      : watcher_(std::async(std::launch::async, [this, &c, limit] {
          std::unique_lock lock(mu_);
          if (!done_.wait_for(lock, limit, [this] { return finished_; })) c.Close();
        })) {}
  ~Deadline() {
    {
      std::lock_guard lock(mu_);
      finished_ = true;
    }
    done_.notify_all();
    watcher_.wait();
  }

 private:
  std::mutex mu_;
  std::condition_variable done_;
  bool finished_ = false;
  std::future<void> watcher_;
};

// Reads updates until one holds a bitmap update; how many were read.
core::Result<int> readUntilBitmap(client& c, int most) {
  for (int n = 1; n <= most; ++n) {
    auto update = TRY(c.GetUpdate());
    for (uint8_t code : updateCodes(update.Data)) {
      if (code == kBitmapUpdate) return n;
    }
  }
  return core::Fail(fmt::format("no bitmap update in {} updates", most));
}

TEST_F(RdpClientTest, LogsIntoXrdpAndReceivesBitmapsWhileSendingInput) {
  auto peer = testing_support::XrdpPeer::Start();
  ASSERT_TRUE(peer) << peer.error().Text();
  testing_support::TrustFingerprint(userFolder(), (*peer)->Fingerprint());

  auto c = NewClient((*peer)->address(), (*peer)->user(), (*peer)->password(), 1024, 768);
  ASSERT_TRUE(c) << c.error().Text();
  Deadline deadline(**c, 60s);
  auto connected = (*c)->Connect();
  ASSERT_TRUE(connected) << connected.error().Text() << "\n" << (*peer)->Logs();

  auto first = readUntilBitmap(**c, 500);
  ASSERT_TRUE(first) << first.error().Text() << "\n" << (*peer)->Logs();

  // The pointer into xterm's window (with no window manager the keyboard focus
  // follows it), then "a" and Enter down and up: xterm echoes and repaints.
  for (const char* event : {"20 00 08 40 00 40 00", "20 00 08 50 00 48 00", "00 1e", "01 1e", "00 1c", "01 1c"}) {
    auto sent = (*c)->SendInputEvent(Hex(event));
    ASSERT_TRUE(sent) << sent.error().Text();
  }
  auto after = readUntilBitmap(**c, 500);
  EXPECT_TRUE(after) << after.error().Text() << "\n" << (*peer)->Logs();
  EXPECT_TRUE((*c)->Close());
  EXPECT_EQ(Log().find((*peer)->password()), std::string::npos);
}

}  // namespace
}  // namespace rdp
