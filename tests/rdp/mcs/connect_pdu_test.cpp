/*
 * Checks the MCS Connect-Initial that wraps the client data blocks, and the parsing of a server
 * Connect-Response through TPKT, X.224 and MCS layers over an in-memory stream. A table of
 * responses, each altered in one place, fixes the error text for each failure and, where given,
 * the sentinel. The last test checks that Connect sends its request as one packet.
 */
#include "rdp/mcs/connect_pdu.h"

#include <gtest/gtest.h>

#include "rdp/mcs/mcs.h"
#include "rdp/pdu/client_data_blocks.h"
#include "support/hex.h"
#include "support/rdp_memory_stream.h"

namespace rdp::mcs {
namespace {

using testing_support::Hex;
using testing_support::RdpMemoryStream;

// A 4-byte TPKT header and a 3-byte X.224 data header. The big-endian length in bytes 2 and 3
// counts all seven header bytes, so it is set only after the payload is appended.
std::vector<uint8_t> slowPathPacket(const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> packet = {0x03, 0x00, 0x00, 0x00, 0x02, 0xF0, 0x80};
  packet.insert(packet.end(), payload.begin(), payload.end());
  packet[2] = static_cast<uint8_t>(packet.size() >> 8);
  packet[3] = static_cast<uint8_t>(packet.size());
  return packet;
}

std::vector<uint8_t> defaultClientBlocks() { return pdu::NewClientUserDataSet(1, 1024, 768, {}).Serialize(); }

TEST(McsConnectInitial, IsThe361BytesAroundTheDefaultClientBlocks) {
  auto blocks = defaultClientBlocks();
  ASSERT_EQ(blocks.size(), 236u);
  // 7f 65 is the tag and 82 01 64 a two-byte length of 356, so 5 + 356 = 361. Inside, 04 82 01 03
  // opens a 259-byte octet string: a 23-byte GCC head followed by the 236 block bytes, matching
  // the 259 checked below.
  auto bytes = ConnectPDU{connectInitial, NewClientMCSConnectInitial(blocks)}.Serialize();
  ASSERT_EQ(bytes.size(), 361u);

  auto expectedHead = Hex(
      "7f 65 82 01 64"
      "04 01 01 04 01 01 01 01 ff"
      "30 19 02 01 22 02 01 02 02 01 00 02 01 01 02 01 00 02 01 01 02 02 ff ff 02 01 02"
      "30 19 02 01 01 02 01 01 02 01 01 02 01 01 02 01 00 02 01 01 02 02 04 20 02 01 02"
      "30 1c 02 02 ff ff 02 02 ff ff 02 02 ff ff 02 01 01 02 01 00 02 01 01 02 02 ff ff 02 01 02"
      "04 82 01 03"
      "00 05 00 14 7c 00 01 80 fa 00 08 00 10 00 01 c0 00 44 75 63 61 80 ec");
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + expectedHead.size()), expectedHead);
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 236, bytes.end()), blocks);
}

TEST(GccConferenceCreateRequest, Is259BytesAroundTheDefaultClientBlocks) {
  gcc::ConferenceCreateRequest request{defaultClientBlocks()};
  auto bytes = request.Serialize();
  EXPECT_EQ(bytes.size(), 259u);
}

// A Connect-Response as a server sends it: result 0, domain parameters, and a
// GCC response around core (16 bytes), security (12) and network (8) blocks.
constexpr const char* kHead = "7f 66 5e";
// kHead's body length of 0x5e = 94 covers this 3-byte result, the 33 bytes of kRest, the 16-byte
// GCC head, the 5-byte key and 37 bytes of server data. kRest ends in 04 3a, an octet string of 58
// = 16 + 5 + 37.
constexpr const char* kResult = "0a 01 00";
constexpr const char* kRest =
    "02 01 00"
    "30 1a 02 01 22 02 01 03 02 01 00 02 01 01 02 01 00 02 01 01 02 03 00 ff f8 02 01 02"
    "04 3a";
constexpr const char* kGccHead = "00 05 00 14 7c 00 01 32 14 76 0a 01 01 00 01 c0";
constexpr const char* kKey = "00 4d 63 44 6e";
// The leading 24 is a length of 36, covering three blocks of 16, 12 and 8 bytes. That is why a
// good parse leaves 36 bytes remaining.
constexpr const char* kServerData =
    "24"
    "01 0c 10 00 04 00 08 00 01 00 00 00 01 00 00 00"
    "02 0c 0c 00 00 00 00 00 00 00 00 00"
    "03 0c 08 00 eb 03 00 00";

std::string response(const char* head, const char* result, const char* gccHead, const char* key) {
  return std::string(head) + result + kRest + gccHead + key + kServerData;
}

struct ResponseCase {
  const char* name;
  std::string bytes;
  const char* error;  // null: succeeds
  const core::Error* sentinel;
};

TEST(McsConnect, ResponseTable) {
  // 7f 65 is the Connect-Initial tag, and it is rejected here as application 101. In "not a
  // sequence", 31 stands where 30 belongs. In the last case, 82 01 00 claims 256 bytes where only
  // three follow.
  const ResponseCase cases[] = {
      {"good response", response(kHead, kResult, kGccHead, kKey), nullptr, nullptr},
      {"application 101", response("7f 65 5e", kResult, kGccHead, kKey),
       "server MCS connect response: unknown connect application: application=101", &ErrUnknownConnectApplication},
      {"result 2", response(kHead, "0a 01 02", kGccHead, kKey), "unsuccessful MCS connect initial; result=2",
       nullptr},
      {"result 2 and bad key: the key is checked first", response(kHead, "0a 01 02", kGccHead, "00 4d 63 44 6f"),
       "server MCS connect response: bad H221 SC_KEY", nullptr},
      {"other key", response(kHead, kResult, kGccHead, "00 44 75 63 61"),
       "server MCS connect response: bad H221 SC_KEY", nullptr},
      {"key of another length", response(kHead, kResult, kGccHead, "01 4d 63 44 6e 00"),
       "server MCS connect response: bad H221 SC_KEY", nullptr},
      {"other object identifier", response(kHead, kResult, "00 05 00 14 7c 00 02 32 14 76 0a 01 01 00 01 c0", kKey),
       "server MCS connect response: bad object identifier t124", nullptr},
      {"not a sequence", std::string("7f 66 08") + kResult + "02 01 00 31 1a", "server MCS connect response: bad BER tags",
       nullptr},
      {"length beyond the data", "7f 66 82 01 00 0a 01 00", "server MCS connect response: short read", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RdpMemoryStream stream(slowPathPacket(Hex(c.bytes)));
    tpkt::Protocol tpkt(stream);
    x224::Protocol x224(tpkt);
    Protocol mcs(x224);
    auto r = mcs.Connect(defaultClientBlocks());
    if (c.error == nullptr) {
      ASSERT_TRUE(r) << r.error().Text();
      EXPECT_EQ(r->Remaining(), 36u);  // at the server data blocks
      continue;
    }
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Text(), c.error);
    if (c.sentinel != nullptr) {
      EXPECT_TRUE(r.error().Is(*c.sentinel));
    }
  }
}

TEST(McsConnect, SendsTheConnectInitialInOneDataTpdu) {
  RdpMemoryStream stream(slowPathPacket(Hex(response(kHead, kResult, kGccHead, kKey))));
  tpkt::Protocol tpkt(stream);
  x224::Protocol x224(tpkt);
  Protocol mcs(x224);
  ASSERT_TRUE(mcs.Connect(defaultClientBlocks()));
  ASSERT_EQ(stream.Writes().size(), 1u);
  // Four TPKT bytes, three X.224 bytes and the 361-byte PDU; the 01 70 in the header is that
  // total, 368.
  EXPECT_EQ(stream.Writes()[0].size(), 4u + 3u + 361u);
  EXPECT_EQ(std::vector<uint8_t>(stream.Writes()[0].begin(), stream.Writes()[0].begin() + 9),
            Hex("03 00 01 70 02 f0 80 7f 65"));
}

}  // namespace
}  // namespace rdp::mcs
