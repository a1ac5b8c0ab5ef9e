/*
 * Checks Data PDUs in both directions: serializing the finalization PDUs the client sends, and
 * Deserialize choosing a typed Body variant from PDU type 2. Deserialize first reads the share
 * control header, which never fails and leaves missing fields zero, so a deactivate-all type gives
 * ErrDeactiateAll even when that header is cut short. Otherwise it reads the 18-byte share data
 * header. A known type 2 then reads its body, save session info leaves the body unread, and any
 * other value fails with "unknown data pdu: N".
 */
#include "rdp/pdu/data.h"

#include <gtest/gtest.h>

#include <string>

#include "support/hex.h"

namespace {

using rdp::pdu::ControlAction;
using rdp::pdu::Data;
using rdp::pdu::ErrDeactiateAll;
using testing_support::Hex;
using testing_support::ToHex;

// User 1007, share 0x000103ea.
TEST(Data, FinalizationPDUsTheClientSends) {
  struct Case {
    std::string name;
    Data pdu;
    std::string expected;
  };
  // Layout is total length, type 0x17, source 1007 (ef 03), share id ea 03 01 00, pad, stream 1,
  // uncompressed length, type 2, compressed type and length, then the body. Uncompressed length is
  // four more than the body: 8 for the 4-byte synchronize body and 12 for the 8-byte control and
  // font list bodies.
  const std::vector<Case> cases = {
      {"synchronize, 22 bytes", rdp::pdu::NewSynchronizeData(1007, 0x000103ea),
       "16 00 17 00 ef 03 ea 03 01 00 00 01 08 00 1f 00 00 00  01 00 ea 03"},
      {"cooperate, 26 bytes", rdp::pdu::NewControlData(1007, 0x000103ea, ControlAction::Cooperate),
       "1a 00 17 00 ef 03 ea 03 01 00 00 01 0c 00 14 00 00 00  04 00 00 00 00 00 00 00"},
      {"request control, 26 bytes", rdp::pdu::NewControlData(1007, 0x000103ea, ControlAction::RequestControl),
       "1a 00 17 00 ef 03 ea 03 01 00 00 01 0c 00 14 00 00 00  01 00 00 00 00 00 00 00"},
      {"font list, 26 bytes", rdp::pdu::NewFontListData(1007, 0x000103ea),
       "1a 00 17 00 ef 03 ea 03 01 00 00 01 0c 00 27 00 00 00  00 00 00 00 03 00 32 00"},
  };
  // Total length counts every byte: the 18 header bytes plus a 4-byte body give 22 (0x16), and
  // plus 8 bytes give 26 (0x1a).
  for (const auto& c : cases) EXPECT_EQ(ToHex(c.pdu.Serialize()), ToHex(Hex(c.expected))) << c.name;
}

TEST(Data, BodyWrittenOnlyWhenTypeAndBodyAgree) {
  auto pdu = rdp::pdu::NewSynchronizeData(1, 2);
  pdu.ShareDataHeader.PDUType2 = rdp::pdu::Type2::SaveSessionInfo;
  // After type 2 is changed to one that does not match the synchronize body, only the 18-byte
  // share data header is written.
  EXPECT_EQ(pdu.Serialize().size(), 18u);
  pdu.ShareDataHeader.PDUType2 = rdp::pdu::Type2::Control;
  // Control is a known type 2, but the body is still a synchronize body, so again nothing follows
  // the header.
  EXPECT_EQ(pdu.Serialize().size(), 18u);
}

// type2 is compared only for cases that parse.
struct ReadCase {
  std::string name;
  std::string input;
  std::string error;  // empty: parses; "deactivate all" is checked by identity
  uint8_t type2;
};

// Share data header from user 1002 of share 0x000103ea, with the given PDU type 2.
std::string header(const std::string& type2) { return "00 00 17 00 ea 03 ea 03 01 00 00 01 00 00 " + type2 + " 00 00 00 "; }

TEST(Data, DeserializeTable) {
  // The first two inputs hold only a share control header of type 0x16, and the second lacks its
  // source. Both still give ErrDeactiateAll, though no share data header follows.
  const std::vector<ReadCase> cases = {
      {"deactivate all, nothing after the control header", "06 00 16 00 ea 03", "deactivate all", 0},
      {"deactivate all, control header cut short", "06 00 16 00", "deactivate all", 0},
      {"synchronize", header("1f") + "01 00 ea 03", "", 31},
      {"control", header("14") + "02 00 ea 03 03 00 00 00", "", 20},
      {"font map", header("28") + "00 00 00 00 03 00 04 00", "", 40},
      {"save session info, body not read", header("26") + "01 00 00 00 ff ff", "", 38},
      {"error info", header("2f") + "12 11 00 00", "", 47},
      {"keyboard indicators", header("29") + "00 00 02 00", "unknown data pdu: 41", 0},
      {"slow-path update", header("02") + "00 00", "unknown data pdu: 2", 0},
      {"control body cut short", header("14") + "02 00 ea 03 03 00", "short read", 0},
      {"synchronize without target user", header("1f") + "01 00", "short read", 0},
      {"font map cut short", header("28") + "00 00 00 00 03 00", "short read", 0},
      {"error info cut short", header("2f") + "12 11", "short read", 0},
      {"share data header cut short", "12 00 17 00 ea 03 ea 03 01 00 00 01 00 00", "short read", 0},
      {"empty", "", "short read", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto input = Hex(c.input);
    rdp::wire::Reader r(input);
    Data pdu;
    auto status = pdu.Deserialize(r);
    // Deactivate all is matched with Is rather than by text, because an error with the same text
    // is a different error.
    if (c.error == "deactivate all") {
      ASSERT_FALSE(status);
      EXPECT_TRUE(status.error().Is(ErrDeactiateAll));
      continue;
    }
    if (!c.error.empty()) {
      ASSERT_FALSE(status);
      EXPECT_EQ(status.error().Text(), c.error);
      continue;
    }
    ASSERT_TRUE(status) << status.error().Text();
    // 31, 20, 40, 38 and 47 are the cases' type 2 bytes 1f, 14, 28, 26 and 2f.
    EXPECT_EQ(pdu.ShareDataHeader.PDUType2.value, c.type2);
    // ea 03 01 00 reads little-endian as 0x000103ea.
    EXPECT_EQ(pdu.ShareDataHeader.ShareID, 0x000103eau);
  }
}

TEST(Data, BodiesRead) {
  auto read = [](const std::string& hex) {
    auto input = Hex(hex);
    rdp::wire::Reader r(input);
    Data pdu;
    EXPECT_TRUE(pdu.Deserialize(r));
    return pdu;
  };
  auto control = read(header("14") + "02 00 ea 03 03 00 00 00");
  // get_if yields null when Body holds another alternative, so the ASSERT guards the dereferences
  // below.
  auto* body = std::get_if<rdp::pdu::ControlPDUData>(&control.Body);
  ASSERT_NE(body, nullptr);
  // Body bytes 02 00, ea 03 and 03 00 00 00 give action GrantedControl, grant id 1002 and control
  // id 3.
  EXPECT_EQ(body->Action, ControlAction::GrantedControl);
  EXPECT_EQ(body->GrantID, 1002);
  EXPECT_EQ(body->ControlID, 3u);

  auto sync = read(header("1f") + "01 00 ea 03");
  ASSERT_TRUE(std::holds_alternative<rdp::pdu::SynchronizePDUData>(sync.Body));
  EXPECT_EQ(std::get<rdp::pdu::SynchronizePDUData>(sync.Body).MessageType, 1);

  auto error = read(header("2f") + "12 11 00 00");
  ASSERT_TRUE(std::holds_alternative<rdp::pdu::ErrorInfoPDUData>(error.Body));
  // The bytes 12 11 00 00 read as 0x1112.
  EXPECT_EQ(std::get<rdp::pdu::ErrorInfoPDUData>(error.Body).ErrorInfo, 0x1112u);

  EXPECT_TRUE(std::holds_alternative<rdp::pdu::FontMapPDUData>(read(header("28") + "00 00 00 00 03 00 04 00").Body));
  // Save session info leaves Body as monostate even with no body bytes at all.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(read(header("26")).Body));
}

TEST(Data, DeactivateAllSurvivesWraps) {
  auto input = Hex("06 00 16 00 ea 03");
  rdp::wire::Reader r(input);
  Data pdu;
  auto status = pdu.Deserialize(r);
  ASSERT_FALSE(status);
  // Wrap puts the context and ": " before the text but keeps the wrapped error's identity for Is.
  auto wrapped = core::Error::Wrap("connection finalizatioin", status.error());
  EXPECT_EQ(wrapped.Text(), "connection finalizatioin: deactivate all");
  EXPECT_TRUE(wrapped.Is(ErrDeactiateAll));
  // Is compares identity, so a new error with the same text does not match.
  EXPECT_FALSE(core::Error::New("deactivate all").Is(ErrDeactiateAll));
}

TEST(ShareControlHeader, NeverFailsAndZeroesWhatIsMissing) {
  struct Case {
    std::string input;
    uint16_t total, type, source;
  };
  // Fields are read in order, and any field without its full two bytes reads 0. "2a 00 11 00 ea"
  // has one source byte, so the source is 0, not 0xea.
  for (auto c : {Case{"2a 00 11 00 ea 03", 42, 0x11, 1002}, Case{"2a 00 11 00 ea", 42, 0x11, 0},
                 Case{"2a 00", 42, 0, 0}, Case{"", 0, 0, 0}}) {
    auto input = Hex(c.input);
    rdp::wire::Reader r(input);
    rdp::pdu::ShareControlHeader h;
    h.Deserialize(r);
    EXPECT_EQ(h.TotalLength, c.total) << c.input;
    EXPECT_EQ(h.PDUType.value, c.type) << c.input;
    EXPECT_EQ(h.PDUSource, c.source) << c.input;
  }
}

TEST(ShareDataHeader, RoundTrip) {
  rdp::pdu::ShareDataHeader h;
  h.ShareControlHeader = {26, rdp::pdu::Type::Data, 1007};
  h.ShareID = 0x01020304;
  h.StreamID = 2;
  h.UncompressedLength = 12;
  h.PDUType2 = rdp::pdu::Type2::Fontmap;
  h.CompressedType = 5;
  h.CompressedLength = 6;
  rdp::wire::Writer w;
  h.Serialize(w);
  // 26 is 1a 00 and 1007 is ef 03, then come share id 04 03 02 01, pad 00, stream 02, length 0c
  // 00, Fontmap 0x28, compressed type 05 and length 06 00.
  EXPECT_EQ(ToHex(w.Data()), "1a 00 17 00 ef 03 04 03 02 01 00 02 0c 00 28 05 06 00");

  rdp::wire::Reader r(w.Data());
  rdp::pdu::ShareDataHeader back;
  ASSERT_TRUE(back.Deserialize(r));
  EXPECT_EQ(back.ShareControlHeader.PDUSource, 1007);
  EXPECT_EQ(back.ShareID, 0x01020304u);
  EXPECT_EQ(back.StreamID, 2);
  EXPECT_EQ(back.UncompressedLength, 12);
  EXPECT_TRUE(back.PDUType2.IsFontmap());
  EXPECT_EQ(back.CompressedType, 5);
  EXPECT_EQ(back.CompressedLength, 6);
}

TEST(Type, Predicates) {
  EXPECT_TRUE(rdp::pdu::Type{0x11}.IsDemandActive());
  EXPECT_TRUE(rdp::pdu::Type{0x13}.IsConfirmActive());
  EXPECT_TRUE(rdp::pdu::Type{0x16}.IsDeactivateAll());
  EXPECT_TRUE(rdp::pdu::Type{0x17}.IsData());
  EXPECT_FALSE(rdp::pdu::Type{0x07}.IsData());  // the version bits are part of the value
  EXPECT_TRUE(rdp::pdu::Type2{2}.IsUpdate());
  EXPECT_TRUE(rdp::pdu::Type2{27}.IsPointer());
  EXPECT_TRUE(rdp::pdu::Type2{28}.IsInput());
  EXPECT_TRUE(rdp::pdu::Type2{38}.IsSaveSessionInfo());
  EXPECT_TRUE(rdp::pdu::Type2{39}.IsFontlist());
  EXPECT_TRUE(rdp::pdu::Type2{47}.IsErrorInfo());
  // 40 is Fontmap, as the round trip above shows, so it is not Fontlist (39).
  EXPECT_FALSE(rdp::pdu::Type2{40}.IsFontlist());
}

}  // namespace
