/*
 * Tests RleDecompress on streams written as hex and decoded into 16-bit pixels. Decode copies the
 * stream into an exactly sized heap input and fills an exactly sized output with a marker colour.
 * It then reads the output back as little-endian pixels, so the tests see which pixels each order
 * wrote. Orders pairs streams with expected pixels and Failures expects each stream to be
 * rejected. The last two tests check that a failing decode stays inside the output size and reads
 * only the given input length.
 */
#include "decoder/rle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Spaces are dropped before the digits are paired, and a trailing odd digit is ignored. '0A ff'
// gives {0x0A, 0xFF}, and an empty string gives no bytes.
std::vector<uint8_t> Bytes(const std::string& hex) {
  std::vector<uint8_t> out;
  std::string digits;
  for (char c : hex)
    if (c != ' ') digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

struct Decoded {
  bool ok;
  std::vector<uint16_t> pixels;
};

// The output is exactly width × height pixels on the heap, so AddressSanitizer sees any
// write past it; the input is exactly its length, so it sees any read past it too.
Decoded Decode(const std::string& hex, uint32_t width, uint32_t height, uint16_t fill = 0xABAB) {
  std::vector<uint8_t> in = Bytes(hex);
  // An empty stream still gets a one-byte buffer so the decoder receives a real pointer, while the
  // length passed stays 0.
  auto* input = new uint8_t[in.size() + (in.empty() ? 1 : 0)];
  std::copy(in.begin(), in.end(), input);
  // Two bytes per pixel: 4 x 1 pixels give 8 bytes.
  size_t size = size_t{width} * height * 2;
  auto* output = new uint8_t[size + (size == 0 ? 1 : 0)];
  // Each pixel starts as fill stored low byte first, so a pixel the decoder skips reads back as U.
  for (size_t i = 0; i < size; i += 2) {
    output[i] = static_cast<uint8_t>(fill);
    output[i + 1] = static_cast<uint8_t>(fill >> 8);
  }
  bool ok = RleDecompress(input, static_cast<uint32_t>(in.size()), output,
                          static_cast<uint32_t>(size), width * 2) != 0;
  Decoded d{ok, {}};
  // Bytes are rejoined low byte first, so 0x34, 0x12 reads back as 0x1234.
  for (size_t i = 0; i < size; i += 2) d.pixels.push_back(static_cast<uint16_t>(output[i] | output[i + 1] << 8));
  delete[] input;
  delete[] output;
  return d;
}

struct Case {
  const char* name;
  const char* stream;
  uint32_t width, height;
  std::vector<uint16_t> want;
};

// U equals Decode's default fill, so in an expected list it marks a pixel no order wrote.
constexpr uint16_t W = 0xFFFF;  // the initial foreground
constexpr uint16_t K = 0x0000;  // black
constexpr uint16_t U = 0xABAB;  // left unwritten

TEST(RleDecompress, Orders) {
  // Pixels in streams are little-endian, so 0x1234 is written '34 12'. In '84 01 00 02 00 03 00 04
  // 00 04', the first order carries four literal pixels, 1 to 4, for the first row. The final '04'
  // is then a background run of four on the second row, which repeats them.
  const Case cases[] = {
      {"background run on the first row is black", "04", 4, 1, {K, K, K, K}},
      {"empty stream writes nothing", "", 4, 1, {U, U, U, U}},
      {"short stream leaves the rest unwritten", "02", 4, 1, {K, K, U, U}},
      {"background run length in the next byte plus 32", "00 00", 32, 1, std::vector<uint16_t>(32, K)},
      {"background run copies the row above", "84 01 00 02 00 03 00 04 00 04", 4, 2,
       {1, 2, 3, 4, 1, 2, 3, 4}},
      {"second background run starts with a foreground pixel", "02 02", 4, 1, {K, K, W, K}},
      {"second background run below the first row xors the row above", "84 01 00 02 00 03 00 04 00 02 02",
       4, 2, {1, 2, 3, 4, 1, 2, 3 ^ W, 4}},
      {"leaving the first row drops the pending foreground pixel", "02 02", 2, 2, {K, K, K, K}},
      {"foreground run on the first row", "23", 3, 1, {W, W, W}},
      {"foreground run below xors the row above", "82 0F 00 F0 00 22", 2, 2, {0x000F, 0x00F0, 0xFFF0, 0xFF0F}},
      {"lite set foreground run keeps the colour", "C2 34 12 21", 3, 1, {0x1234, 0x1234, 0x1234}},
      {"lite set foreground run length in the next byte plus 16", "C0 00 34 12", 16, 1,
       std::vector<uint16_t>(16, 0x1234)},
      {"colour run", "63 CD AB", 3, 1, {0xABCD, 0xABCD, 0xABCD}},
      {"colour image", "82 01 00 02 00", 2, 1, {1, 2}},
      {"lite dithered run", "E2 11 11 22 22", 4, 1, {0x1111, 0x2222, 0x1111, 0x2222}},
      {"foreground/background image, eight pixels per length unit", "41 A5", 8, 1, {W, K, W, K, K, W, K, W}},
      {"foreground/background image, exact length in the next byte", "40 02 05", 3, 1, {W, K, W}},
      {"foreground/background image below the first row", "88 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 41 0F",
       8, 2, {1, 2, 3, 4, 5, 6, 7, 8, 1 ^ W, 2 ^ W, 3 ^ W, 4 ^ W, 5, 6, 7, 8}},
      {"lite set foreground image", "D1 34 12 03", 8, 1, {0x1234, 0x1234, K, K, K, K, K, K}},
      {"mega background run", "F0 05 00", 5, 1, {K, K, K, K, K}},
      {"mega foreground run", "F1 02 00", 2, 1, {W, W}},
      {"mega foreground/background image", "F2 03 00 05", 3, 1, {W, K, W}},
      {"mega colour run", "F3 02 00 CD AB", 2, 1, {0xABCD, 0xABCD}},
      {"mega colour image", "F4 02 00 01 00 02 00", 2, 1, {1, 2}},
      {"mega set foreground run", "F6 02 00 34 12", 2, 1, {0x1234, 0x1234}},
      {"mega set foreground image", "F7 03 00 34 12 06", 3, 1, {K, 0x1234, 0x1234}},
      {"mega dithered run", "F8 01 00 11 11 22 22", 2, 1, {0x1111, 0x2222}},
      {"special image 1", "F9", 8, 1, {W, W, K, K, K, K, K, K}},
      {"special image 2", "FA", 8, 1, {W, K, W, K, K, K, K, K}},
      {"white and black", "FD FE", 2, 1, {W, K}},
      {"special orders use the current foreground", "C1 34 12 F9", 9, 1,
       {0x1234, 0x1234, 0x1234, K, K, K, K, K, K}},
      // The row rule is settled when an order starts, as encoders expect: this run begins
      // on the first row, so its second-row pixels are not xored with the row above.
      {"an order begun on the first row keeps its rule", "24", 2, 2, {W, W, W, W}},
      {"the next order below sees the row above", "22 22", 2, 2, {W, W, 0, 0}},
      {"a 64 x 64 rectangle", "F0 00 10", 64, 64, std::vector<uint16_t>(4096, K)},
  };
  // Every case must succeed and match the listed pixels exactly, including U for those left
  // unwritten.
  for (const auto& c : cases) {
    Decoded d = Decode(c.stream, c.width, c.height);
    EXPECT_TRUE(d.ok) << c.name;
    EXPECT_EQ(d.pixels, c.want) << c.name;
  }
}

TEST(RleDecompress, Failures) {
  // Each case is a code the decoder rejects, a stream cut inside an order's operands, or an order
  // that would write past width x height pixels. want stays empty because only failure is checked.
  const Case cases[] = {
      {"unknown regular code", "A1", 4, 1, {}},
      {"unknown mega code F5", "F5 01 00", 4, 1, {}},
      {"unknown code FB", "FB", 4, 1, {}},
      {"unknown code FC", "FC", 4, 1, {}},
      {"unknown code FF", "FF", 4, 1, {}},
      {"run length byte missing", "00", 64, 1, {}},
      {"mega length cut", "F0 05", 8, 1, {}},
      {"colour run without its pixel", "63 CD", 4, 1, {}},
      {"colour image cut", "82 01 00 02", 4, 1, {}},
      {"mega colour image cut", "F4 02 00 01 00", 4, 1, {}},
      {"set foreground without its colour", "C3 34", 4, 1, {}},
      {"dithered run without its second colour", "E2 11 11 22", 4, 1, {}},
      {"image without its bitmask", "41", 8, 1, {}},
      {"image cut after the first bitmask", "42 FF", 16, 1, {}},
      {"background run past the end", "05", 4, 1, {}},
      {"colour run past the end", "65 01 00", 4, 1, {}},
      {"dithered run past the end", "E3 11 11 22 22", 4, 1, {}},
      {"special image past the end", "F9", 4, 1, {}},
      {"white past the end", "04 FD", 4, 1, {}},
      {"mega run past the end", "F0 FF FF", 4, 1, {}},
      {"image past the end", "41 FF", 4, 1, {}},
      {"anything into no room", "FE", 0, 0, {}},
  };
  for (const auto& c : cases) EXPECT_FALSE(Decode(c.stream, c.width, c.height).ok) << c.name;
}

// A failing order writes nothing past the output size even when the memory after it is
// writable, as it is in the page's module memory.
TEST(RleDecompress, NeverWritesPastTheOutputSize) {
  // Each stream asks for more than the four pixels that an 8-byte output holds. The 64 marker
  // bytes after the output must stay 0xEE.
  const char* streams[] = {"05", "E3 11 11 22 22", "F9", "F0 FF FF", "83 01 00 02 00 03 00 04 00 05 00",
                           "02 02 02", "C5 34 12", "41 FF"};
  for (const char* hex : streams) {
    std::vector<uint8_t> in = Bytes(hex);
    std::vector<uint8_t> memory(8 + 64, 0xEE);
    // Output size and row delta are both 8 bytes: one row of four pixels.
    EXPECT_FALSE(RleDecompress(in.data(), static_cast<uint32_t>(in.size()), memory.data(), 8, 8)) << hex;
    for (size_t i = 8; i < memory.size(); i++) ASSERT_EQ(memory[i], 0xEE) << hex << " at " << i;
  }
}

TEST(RleDecompress, ReadsOnlyTheGivenLength) {
  // The colour run '63 CD AB' needs three bytes. With a length of 2 it must fail even though the
  // third byte is in memory, and with 3 it succeeds.
  std::vector<uint8_t> in = Bytes("63 CD AB");
  std::vector<uint8_t> out(8, 0);
  EXPECT_FALSE(RleDecompress(in.data(), 2, out.data(), 8, 8));
  EXPECT_TRUE(RleDecompress(in.data(), 3, out.data(), 8, 8));
}

}  // namespace
