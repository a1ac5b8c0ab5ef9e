/*
 * Checks ServerUserData::Deserialize, which reads data blocks until the input ends and fills an
 * optional member for each block type it meets. Each block starts with a two-byte type and a
 * two-byte length that counts the 4-byte header. The length bounds what the block's parser may
 * read, and reading goes on at the block's end. Core fields that a short block leaves out read as
 * 0, while id lists, randoms and certificates that run past their block fail with a short read.
 */
#include "rdp/pdu/server_data_blocks.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/hex.h"

namespace rdp::pdu {
namespace {

using testing_support::Hex;

struct Case {
  const char* name;
  std::string input;
  const char* error;  // null: parses
  // check runs only for cases that parse.
  std::function<void(const ServerUserData&)> check;
};

std::string zeros(size_t bytes) { return std::string(bytes * 2, '0'); }

TEST(ServerDataBlocks, Table) {
  // Core blocks of 8, 12 and 16 bytes hold version, then client requested protocols, then early
  // capability flags. 04 00 08 00 reads as version 0x00080004.
  const Case cases[] = {
      {"core block of 8 bytes", "01 0c 08 00 04 00 08 00", nullptr,
       [](const ServerUserData& d) {
         ASSERT_TRUE(d.ServerCoreData);
         EXPECT_EQ(d.ServerCoreData->Version, 0x00080004u);
         EXPECT_EQ(d.ServerCoreData->ClientRequestedProtocols, 0u);
       }},
      {"core block of 12 bytes", "01 0c 0c 00 04 00 08 00 03 00 00 00", nullptr,
       [](const ServerUserData& d) {
         EXPECT_EQ(d.ServerCoreData->ClientRequestedProtocols, 3u);
         EXPECT_EQ(d.ServerCoreData->EarlyCapabilityFlags, 0u);
       }},
      {"core block of 16 bytes", "01 0c 10 00 04 00 08 00 01 00 00 00 09 00 00 00", nullptr,
       [](const ServerUserData& d) { EXPECT_EQ(d.ServerCoreData->EarlyCapabilityFlags, 9u); }},
      {"longer core block is skipped to its end",
       "01 0c 14 00 04 00 08 00 01 00 00 00 08 00 00 00 ff ff ff ff 03 0c 08 00 eb 03 00 00", nullptr,
       [](const ServerUserData& d) {
         // Length 0x14 = 20 covers four trailing ff bytes, which are skipped, so the network block
         // after them is read with channel id 0x03eb = 1003.
         EXPECT_EQ(d.ServerCoreData->EarlyCapabilityFlags, 8u);
         ASSERT_TRUE(d.ServerNetworkData);
         EXPECT_EQ(d.ServerNetworkData->MCSChannelId, 1003);
       }},
      {"network block with 3 ids and padding",
       "03 0c 10 00 eb 03 03 00 ec 03 ed 03 ee 03 00 00 04 0c 06 00 f0 03", nullptr,
       [](const ServerUserData& d) {
         // Length 0x10 = 16 is 4 header bytes + 2 channel id + 2 count + 3 × 2 ids + 2 padding
         // bytes. The message channel block that follows carries 0x03f0 = 1008.
         EXPECT_EQ(d.ServerNetworkData->ChannelIdArray, (std::vector<uint16_t>{1004, 1005, 1006}));
         ASSERT_TRUE(d.ServerMessageChannelData);
         EXPECT_EQ(d.ServerMessageChannelData->MCSChannelID, 1008);
       }},
      {"network block with 3 ids without padding", "03 0c 0e 00 eb 03 03 00 ec 03 ed 03 ee 03", nullptr,
       [](const ServerUserData& d) { EXPECT_EQ(d.ServerNetworkData->ChannelIdArray.size(), 3u); }},
      {"network block with 2 ids", "03 0c 0c 00 eb 03 02 00 ec 03 ed 03 08 0c 08 00 01 00 00 00", nullptr,
       [](const ServerUserData& d) {
         // With 2 ids the block is 12 bytes with no padding, and a multitransport block of type
         // 0x0c08 with flags 1 follows. Length 0x0a with a count of 2 fails, even though the id
         // bytes are there, because they lie past the block.
         EXPECT_EQ(d.ServerNetworkData->ChannelIdArray, (std::vector<uint16_t>{1004, 1005}));
         ASSERT_TRUE(d.ServerMultitransportChannelData);
         EXPECT_EQ(d.ServerMultitransportChannelData->Flags, 1u);
       }},
      {"network block with more ids than its length holds", "03 0c 0a 00 eb 03 02 00 ec 03 ed 03", "short read",
       nullptr},
      {"security block with no encryption", "02 0c 0c 00" + zeros(8), nullptr,
       [](const ServerUserData& d) {
         // When method and level are both zero the block ends after them, at 4 + 8 = 12 bytes, and
         // ServerRandomLen stays 0.
         ASSERT_TRUE(d.ServerSecurityData);
         EXPECT_EQ(d.ServerSecurityData->ServerRandomLen, 0u);
       }},
      {"security block with random and X.509 chain",
       "02 0c 20 00 01 00 00 00 02 00 00 00 04 00 00 00 08 00 00 00 aa bb cc dd 02 00 00 00 11 22 33 44", nullptr,
       [](const ServerUserData& d) {
         const auto& s = *d.ServerSecurityData;
         // The fields are method 1, level 2, random length 4 and certificate length 8. The
         // certificate's dwVersion 2 is followed by its 4 remaining bytes, which are read as
         // X509Cert.
         EXPECT_EQ(s.ServerRandom, Hex("aa bb cc dd"));
         EXPECT_EQ(s.ServerCertificate.DwVersion, 2u);
         EXPECT_EQ(s.ServerCertificate.X509Cert, Hex("11 22 33 44"));
       }},
      {"security block with proprietary certificate",
       "02 0c 42 00 01 00 00 00 02 00 00 00 00 00 00 00 2e 00 00 00"
       "01 00 00 00 01 00 00 00 01 00 00 00 06 00 18 00"
       "52 53 41 31 04 00 00 00 20 00 00 00 03 00 00 00 01 00 01 00 a1 a2 a3 a4"
       "08 00 02 00 b1 b2",
       nullptr,
       [](const ServerUserData& d) {
         const auto& cert = d.ServerSecurityData->ServerCertificate.ProprietaryCert;
         // Certificate length 0x2e = 46 holds the version, two algorithm ids, a 24-byte public key
         // blob whose key length 4 gives the 4-byte modulus, and a 2-byte signature blob. 01 00 01
         // 00 reads as exponent 0x10001, and the block is 4 + 16 + 46 = 66 (0x42).
         EXPECT_EQ(cert.PublicKeyBlob.Modulus, Hex("a1 a2 a3 a4"));
         EXPECT_EQ(cert.PublicKeyBlob.PubExp, 0x10001u);
         EXPECT_EQ(cert.SignatureBlob, Hex("b1 b2"));
       }},
      {"certificate length below its version field",
       "02 0c 1c 00 01 00 00 00 02 00 00 00 00 00 00 00 02 00 00 00 02 00 00 00 00 00 00 00", "short read", nullptr},
      {"modulus longer than the block", "02 0c 30 00 01 00 00 00 02 00 00 00 00 00 00 00 1c 00 00 00"
                                        "01 00 00 00 01 00 00 00 01 00 00 00 06 00 18 00"
                                        "52 53 41 31 ff ff 00 00 20 00 00 00",
       "short read", nullptr},
      {"unknown block type", "05 0c 08 00 00 00 00 00", "unknown header type", nullptr},
      {"block length below its header", "01 0c 03 00 04 00 08 00", "bad data block length: length=3", nullptr},
      {"block length beyond the data", "01 0c 20 00 04 00 08 00", "short read", nullptr},
      {"ends inside a block header", "01 0c 08 00 04 00 08 00 03 0c", "short read", nullptr},
      {"ends inside a block type", "01 0c 08 00 04 00 08 00 03", "short read", nullptr},
      {"no blocks at all", "", nullptr, [](const ServerUserData& d) { EXPECT_FALSE(d.ServerCoreData); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = Hex(c.input);
    wire::Reader r(bytes);
    ServerUserData data;
    auto parsed = data.Deserialize(r);
    // The failing cases are these. Certificate length 2 is below its 4-byte version, and key
    // length 0xffff runs past the block. Type 0x0c05 is unknown, length 3 is below the 4-byte
    // header, and length 0x20 runs past the 8 bytes given. Input that ends inside a type or header
    // is a short read, while empty input parses with every block absent.
    if (c.error != nullptr) {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error().Text(), c.error);
      continue;
    }
    ASSERT_TRUE(parsed) << parsed.error().Text();
    c.check(data);
  }
}

}  // namespace
}  // namespace rdp::pdu
