/*
 * Checks the client Confirm Active PDU byte for byte and set by set. It also checks how capability
 * sets serialize from a typed body, and how DeserializeQuick reads only a set's header and skips
 * its body. Last, it checks how a server Demand Active is parsed. Demand Active keeps each set
 * only as its type, reads as many sets as its count says, and fails with short read whenever a
 * field runs past the input.
 */
#include <gtest/gtest.h>

#include <string>

#include "rdp/pdu/capability_set.h"
#include "rdp/pdu/confirm_active.h"
#include "rdp/pdu/demand_active.h"
#include "support/hex.h"

namespace {

using rdp::pdu::CapabilitySet;
using testing_support::Concat;
using testing_support::Hex;
using testing_support::ToHex;

std::vector<uint8_t> zeros(size_t n) { return std::vector<uint8_t>(n, 0); }

// The twelve sets of the Confirm Active PDU, as the layouts lay them out.
std::vector<std::pair<std::string, std::vector<uint8_t>>> expectedClientSets() {
  // The two bytes after each type give the set's length with its 4-byte header: 24, 28, 88, 40,
  // 10, 88, 8, 52, 12, 12, 8 and 8. These add up to the 378 asserted below.
  return {
      {"general", Hex("01 00 18 00  08 00 00 00 00 02 00 00 00 00 05 04 00 00 00 00 00 00 00 00")},
      {"bitmap", Hex("02 00 1c 00  18 00 01 00 01 00 01 00 00 04 00 03 00 00 00 00 01 00 00 00 01 00 00 00")},
      {"order", Concat({Hex("03 00 58 00"), zeros(16), Hex("00 00 00 00 01 00 14 00 00 00 01 00 00 00 0a 00"),
                        zeros(32), Hex("00 00 00 00 00 00 00 00 00 84 03 00 00 00 00 00 00 00 00 00")})},
      {"bitmap cache rev1", Concat({Hex("04 00 28 00"), zeros(36)})},
      {"pointer", Hex("08 00 0a 00  01 00 00 00 19 00")},
      {"input", Concat({Hex("0d 00 58 00  35 00 00 00 09 04 00 00 04 00 00 00 00 00 00 00 0c 00 00 00"), zeros(64)})},
      {"brush", Hex("0f 00 08 00  00 00 00 00")},
      {"glyph cache", Concat({Hex("10 00 34 00"), zeros(48)})},
      {"offscreen bitmap cache", Hex("11 00 0c 00  00 00 00 00 00 00 00 00")},
      {"virtual channel", Hex("14 00 0c 00  00 00 00 00 00 00 00 00")},
      {"sound", Hex("0c 00 08 00  00 00 00 00")},
      {"multifragment update", Hex("1a 00 08 00  00 00 00 00")},
  };
}

TEST(ClientConfirmActive, Is407BytesWithTwelveSets) {
  auto bytes = rdp::pdu::NewClientConfirmActive(0x00010203, 1007, 1024, 768).Serialize();
  ASSERT_EQ(bytes.size(), 407u);

  std::vector<uint8_t> sets;
  for (const auto& [name, set] : expectedClientSets()) sets.insert(sets.end(), set.begin(), set.end());
  ASSERT_EQ(sets.size(), 378u);
  // 407 is 6 header bytes + 4 share id + 2 originator + 4 descriptor lengths + 9 descriptor bytes
  // + 4 count and pad + 378 set bytes. The combined length 382 is those 378 set bytes plus the
  // 4-byte count and pad. Share id 0x00010203 is written little-endian.
  auto expected = Concat({Hex("97 01 13 00 ef 03"),  // total length 407, Confirm Active, user 1007
                          Hex("03 02 01 00"),        // share id
                          Hex("ea 03"),              // originator 1002
                          Hex("09 00 7e 01"),        // source descriptor 9, combined 382
                          Hex("6c 75 6d 65 6e 76 69 65 77"), Hex("0c 00 00 00"), sets});
  EXPECT_EQ(ToHex(bytes), ToHex(expected));
}

TEST(ClientConfirmActive, EachSetAsLaidOut) {
  auto confirm = rdp::pdu::NewClientConfirmActive(1, 1004, 1024, 768);
  auto expected = expectedClientSets();
  ASSERT_EQ(confirm.CapabilitySets.size(), expected.size());
  // Comparing the sets one at a time lets a mismatch name its set.
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(ToHex(confirm.CapabilitySets[i].Serialize()), ToHex(expected[i].second)) << expected[i].first;
  }
}

TEST(ClientConfirmActive, OriginatorIsAlways1002) {
  for (uint16_t user : {0, 1002, 0xffff}) {
    auto bytes = rdp::pdu::NewClientConfirmActive(0, user, 800, 600).Serialize();
    // Bytes 4 and 5 hold the user id little-endian, and bytes 10 and 11 hold the originator. The
    // originator stays ea 03 (1002) for users 0, 1002 and 0xffff alike.
    EXPECT_EQ(bytes[4] | bytes[5] << 8, user);
    EXPECT_EQ(ToHex({bytes.begin() + 10, bytes.begin() + 12}), "ea 03");
  }
}

TEST(CapabilitySet, BodiesTheClientDoesNotSend) {
  struct Case {
    std::string name;
    CapabilitySet set;
    std::string expected;
  };
  rdp::pdu::WindowListCapabilitySet windowList;
  windowList.WndSupportLevel = 1;
  windowList.NumIconCaches = 3;
  windowList.NumIconCacheEntries = 12;
  rdp::pdu::BitmapCacheCapabilitySetRev2 rev2;
  rev2.CacheFlags = 3;
  rev2.NumCellCaches = 2;
  rev2.BitmapCache0CellInfo = 0x78;
  // Each length covers header and body: window list is 0x0b = 11, that is 4 header bytes plus 4, 1
  // and 2 for the three fields set above. The last three cases show that an unknown type, a
  // missing body or a body of another type all give only the 4-byte header with length 4.
  const std::vector<Case> cases = {
      {"control", CapabilitySet::Of(rdp::pdu::ControlCapabilitySet{}), "05 00 0c 00 00 00 00 00 02 00 02 00"},
      {"window activation", CapabilitySet::Of(rdp::pdu::WindowActivationCapabilitySet{}),
       "07 00 0c 00 00 00 00 00 00 00 00 00"},
      {"share", CapabilitySet::Of(rdp::pdu::ShareCapabilitySet{}), "09 00 08 00 00 00 00 00"},
      {"color cache", CapabilitySet::Of(rdp::pdu::ColorCacheCapabilitySet{6}), "0a 00 08 00 06 00 00 00"},
      {"font", CapabilitySet::Of(rdp::pdu::FontCapabilitySet{1}), "0e 00 08 00 01 00 00 00"},
      {"bitmap cache rev2", CapabilitySet::Of(rev2),
       "13 00 28 00 03 00 00 02 78 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
       " 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"draw nine grid", CapabilitySet::Of(rdp::pdu::DrawNineGridCacheCapabilitySet{2, 3, 4}),
       "15 00 0c 00 02 00 00 00 03 00 04 00"},
      {"draw gdi+", CapabilitySet::Of(rdp::pdu::DrawGDIPlusCapabilitySet{}),
       "16 00 28 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
       " 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"rail", CapabilitySet::Of(rdp::pdu::RailCapabilitySet{1}), "17 00 08 00 01 00 00 00"},
      {"window list", CapabilitySet::Of(windowList), "18 00 0b 00 01 00 00 00 03 0c 00"},
      {"unknown type: bare header", CapabilitySet{25, {}}, "19 00 04 00"},
      {"known type without body: bare header", CapabilitySet{1, {}}, "01 00 04 00"},
      {"body of another type: bare header", CapabilitySet{2, rdp::pdu::GeneralCapabilitySet{}}, "02 00 04 00"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHex(c.set.Serialize()), ToHex(Hex(c.expected))) << c.name;
}

TEST(CapabilitySet, DeserializeQuickTable) {
  struct Case {
    std::string name;
    std::string input;
    std::string error;  // empty: parses
    uint16_t type;
    size_t consumed;
  };
  // The length counts the 4-byte header, so 01 00 08 00 consumes 8 bytes and leaves ee unread.
  // Lengths under 4 fail with their own message, and a length that reaches past the input gives
  // short read.
  const std::vector<Case> cases = {
      {"known type, body skipped", "01 00 08 00 aa bb cc dd ee", "", 1, 8},
      {"unknown type kept", "1c 00 06 00 aa bb", "", 28, 6},
      {"header only", "1d 00 04 00", "", 29, 4},
      {"length below header", "02 00 03 00 aa bb", "capability set 2 length 3 is below its header size", 0, 0},
      {"length zero", "02 00 00 00", "capability set 2 length 0 is below its header size", 0, 0},
      {"body longer than what remains", "01 00 09 00 aa bb", "short read", 0, 0},
      {"cut inside header", "01 00 09", "short read", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto input = Hex(c.input);
    rdp::wire::Reader r(input);
    CapabilitySet set;
    auto status = set.DeserializeQuick(r);
    if (!c.error.empty()) {
      ASSERT_FALSE(status);
      EXPECT_EQ(status.error().Text(), c.error);
      continue;
    }
    ASSERT_TRUE(status) << status.error().Text();
    EXPECT_EQ(set.CapabilitySetType, c.type);
    EXPECT_EQ(r.Position(), c.consumed);
    // The body stays empty even for type 1, which has a typed body when serialized.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(set.Body));
  }
}

TEST(ServerDemandActive, Table) {
  struct Case {
    std::string name;
    std::string input;
    std::string error;  // empty: parses
    std::vector<uint16_t> types;
    uint32_t sessionId;
  };
  // The header fields are total length 0x2a, type 0x11, source 1002, share id 0x01020304, source
  // descriptor length 4 and combined length 0x14. The cases append a two-byte set count with two
  // pad bytes, then the sets, then a 4-byte session id.
  const std::string head = "2a 00 11 00 ea 03  04 03 02 01  04 00 14 00  52 44 50 00 ";
  // In the third case a count of 1 decides how many sets are read; session id 5 follows and the
  // trailing ff ff is left unread. In the fourth, type 0x17 and an empty descriptor still parse.
  // In "source descriptor longer than the pdu", 0x40 claims 64 bytes where only two remain.
  const std::vector<Case> cases = {
      {"sets kept as types", head + "04 00 00 00  01 00 08 00 aa bb cc dd  19 00 04 00  1b 00 05 00 ee  1c 00 04 00  07 00 00 00",
       "", {1, 25, 27, 28}, 7},
      {"no sets", head + "00 00 00 00  09 00 00 00", "", {}, 9},
      {"count, not combined length, drives the loop", head + "01 00 00 00  1d 00 04 00  05 00 00 00  ff ff", "", {29}, 5},
      {"pdu type not examined", "2a 00 17 00 ea 03  04 03 02 01  00 00 00 00  00 00 00 00 01 00 00 00", "", {}, 1},
      {"more sets counted than present", head + "02 00 00 00  01 00 04 00", "short read", {}, 0},
      {"malformed set length", head + "01 00 00 00  01 00 02 00  07 00 00 00",
       "capability set 1 length 2 is below its header size", {}, 0},
      {"source descriptor longer than the pdu", "2a 00 11 00 ea 03  04 03 02 01  40 00 00 00  52 44", "short read", {}, 0},
      {"no session id", head + "00 00 00 00", "short read", {}, 0},
      {"empty", "", "short read", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto input = Hex(c.input);
    rdp::wire::Reader r(input);
    rdp::pdu::ServerDemandActive pdu;
    auto status = pdu.Deserialize(r);
    if (!c.error.empty()) {
      ASSERT_FALSE(status);
      EXPECT_EQ(status.error().Text(), c.error);
      continue;
    }
    ASSERT_TRUE(status) << status.error().Text();
    std::vector<uint16_t> types;
    for (const auto& set : pdu.CapabilitySets) types.push_back(set.CapabilitySetType);
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(pdu.SessionId, c.sessionId);
  }
}

TEST(ServerDemandActive, Fields) {
  auto input = Hex("2a 00 11 00 ea 03  04 03 02 01  04 00 14 00  52 44 50 00  00 00 00 00  09 00 00 00");
  rdp::wire::Reader r(input);
  rdp::pdu::ServerDemandActive pdu;
  ASSERT_TRUE(pdu.Deserialize(r));
  // The type 0x11 from the header is what IsDemandActive accepts here.
  EXPECT_TRUE(pdu.ShareControlHeader.PDUType.IsDemandActive());
  EXPECT_EQ(pdu.ShareControlHeader.PDUSource, 1002);
  EXPECT_EQ(pdu.ShareID, 0x01020304u);
  EXPECT_EQ(pdu.LengthCombinedCapabilities, 0x14);
  EXPECT_EQ(ToHex(pdu.SourceDescriptor), "52 44 50 00");
  EXPECT_EQ(pdu.NumberCapabilities, 0);
}

}  // namespace
