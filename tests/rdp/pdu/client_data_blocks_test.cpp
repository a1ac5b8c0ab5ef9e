/*
 * Checks the client user-data blocks that NewClientUserDataSet builds and Serialize writes: the
 * whole default set against fixed bytes, the channel list in the network block, and where the core
 * block puts the desktop size and its first argument. Each block starts with a two-byte type and a
 * two-byte length that counts that header.
 */
#include "rdp/pdu/client_data_blocks.h"

#include <gtest/gtest.h>

#include "support/hex.h"

namespace rdp::pdu {
namespace {

using testing_support::Hex;

std::string zeros(size_t bytes) { return std::string(bytes * 2, '0'); }

TEST(ClientDataBlocks, DefaultSetIs236Bytes) {
  auto bytes = NewClientUserDataSet(1, 1024, 768, {}).Serialize();
  auto expected = Hex(
      "01 c0 d8 00 04 00 08 00 00 04 00 03 01 ca 03 aa 09 04 00 00 ce 0e 00 00"
      "6c 00 75 00 6d 00 65 00 6e 00 76 00 69 00 65 00 77 00" + zeros(14) +  // "lumenview"
      "04 00 00 00 00 00 00 00 0c 00 00 00" + zeros(64) +                      // keyboard, IME
      "03 ca 01 00 00 00 00 00 10 00 02 00 01 00" + zeros(64) +                // colours, dig product id
      "00 00 01 00 00 00"                                                       // connection type, protocol
      "02 c0 0c 00" + zeros(8) +                                                // security
      "03 c0 08 00 00 00 00 00");                                               // network
  // 236 is the core block's 216 bytes (0xd8 in its header), plus 12 for the security block and 8
  // for a network block with no channels.
  EXPECT_EQ(bytes.size(), 236u);
  EXPECT_EQ(bytes, expected);
}

TEST(ClientDataBlocks, NetworkBlockNamesChannelsInOrderCutToEightBytes) {
  auto set = NewClientUserDataSet(1, 800, 600, {"rdpdr", "cliprdr_x"});
  wire::Writer w;
  set.ClientNetworkData.Serialize(w);
  // Length 0x20 is 4 header bytes, a 4-byte count and 12 bytes per channel. "cliprdr_x" keeps only
  // its first 8 bytes, with no terminator, and the 4 option bytes are zero.
  EXPECT_EQ(w.Data(), Hex("03 c0 20 00 02 00 00 00"
                          "72 64 70 64 72 00 00 00 00 00 00 00"
                          "63 6c 69 70 72 64 72 5f 00 00 00 00"));
}

TEST(ClientDataBlocks, CoreBlockCarriesSizeAndProtocol) {
  wire::Writer w;
  newClientCoreData(8, 1920, 1080).Serialize(w);
  auto bytes = w.Take();
  ASSERT_EQ(bytes.size(), 216u);
  // Bytes 8 to 11 follow the 4-byte header and the 4-byte version. 1920 is 0x0780 and 1080 is
  // 0x0438, both little-endian.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 12), Hex("80 07 38 04"));
  // The first argument, 8, lands in the core block's last four bytes.
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), Hex("08 00 00 00"));
}

}  // namespace
}  // namespace rdp::pdu
