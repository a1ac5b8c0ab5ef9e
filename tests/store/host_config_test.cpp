/*
 * Tests how stored fields are deciphered with a key derived from the password hash in
 * data/config.json under the user path. DecryptField returns values without the exact ZQx: marker
 * unchanged. For marked values it derives the key through GetAesKey, keeps it in the settings,
 * decrypts the base64 body and trims surrounding whitespace. When the key cannot be derived or the
 * body cannot be decrypted, it returns the body without its marker. SetUp points the settings at a
 * fresh temporary directory and resets the stored key, so no test inherits a key from another.
 */
#include "store/host_config.h"

#include <gtest/gtest.h>

#include <string>

#include "core/files.h"
#include "core/settings.h"
#include "store/aes.h"
#include "support/host_fixture.h"
#include "support/temp_dir.h"

namespace {

using testing_support::EncipherField;

class HostConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    core::settings::SetUserPath(dir_.path());
    core::settings::SetDbAesKey("");
    ASSERT_TRUE(core::MakeDirs(dir_ / "data", 0700).has_value());
  }
  void writeConfig(const std::string& text) { ASSERT_TRUE(core::WriteFile(dir_ / "data/config.json", text).has_value()); }

  testing_support::TempDir dir_;
};

TEST_F(HostConfigTest, UnmarkedValuesPassWithoutReadingTheConfig) {
  // None of these starts with exactly ZQx:, because case and a leading space both count, so each
  // comes back unchanged and no key gets stored.
  for (const char* plain : {"", "Zq", "secret", "zQx:abc", " ZQx:"}) EXPECT_EQ(store::DecryptField(plain), plain);
  EXPECT_EQ(core::settings::DbAesKey(), "");
}

TEST_F(HostConfigTest, MarkedFieldsDecipherWithTheDerivedKey) {
  // The fixture prepares the config that DecryptField derives its key from.
  testing_support::HostFixture host(dir_.path());
  EXPECT_EQ(store::DecryptField(host.Encipher("secret")), "secret");
  // A sixteen-byte text covers a plaintext that ends exactly on a block boundary.
  EXPECT_EQ(store::DecryptField(host.Encipher("exactly sixteen!")), "exactly sixteen!");
  // Leading and trailing whitespace, including U+3000 and U+00A0, is removed after deciphering,
  // while the inner space stays.
  EXPECT_EQ(store::DecryptField(host.Encipher(" \t\u3000pass word\r\n\u00a0")), "pass word");
  EXPECT_EQ(store::DecryptField(host.Encipher("多字节口令")), "多字节口令");
  // A marker with nothing after it gives an empty result.
  EXPECT_EQ(store::DecryptField("ZQx:"), "");
}

TEST_F(HostConfigTest, UndecipherableFieldsLoseOnlyTheirMarker) {
  testing_support::HostFixture host(dir_.path());
  EXPECT_EQ(store::DecryptField("ZQx:not base64!"), "not base64!");
  EXPECT_EQ(store::DecryptField("ZQx:QUJD"), "QUJD");  // three bytes: not a whole block
}

TEST_F(HostConfigTest, KeyIsCachedAfterTheFirstSuccess) {
  testing_support::HostFixture host(dir_.path());
  std::string field = host.Encipher("secret");
  EXPECT_EQ(store::DecryptField(field), "secret");
  EXPECT_EQ(core::settings::DbAesKey(), std::string("542086792d51ac7a"));
  // The config now holds a different hash, yet the same text comes back, so the stored key is used
  // rather than the file being read again.
  ASSERT_TRUE(core::WriteFile(dir_ / "data/config.json", R"({"password_hash":"0000000000000000000000000000000000"})")
                  .has_value());
  EXPECT_EQ(store::DecryptField(field), "secret");
}

TEST_F(HostConfigTest, ConfigFailures) {
  struct Case {
    const char* config;  // null: no file
    const char* error;
  };
  const Case cases[] = {
      {nullptr, "config file not exists"},
      {"", "config data is empty"},
      {"[1,2]", "config is not a JSON object"},
      {"{}", "password_hash not exists"},
      {R"({"password_hash":""})", "password_hash is empty"},
      {R"({"password_hash":12345678901234567890123456789012})", "password_hash is not a string"},
      {R"({"password_hash":"012345678901234567890123456789"})", "password_hash is too short"},
  };
  // Each case starts by deleting the config. GetAesKey must then fail with the listed text, the
  // marked field falls back to its bare body, and no key is stored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config == nullptr ? "(none)" : c.config);
    std::remove((dir_ / "data/config.json").c_str());
    if (c.config != nullptr) writeConfig(c.config);
    auto key = store::GetAesKey();
    ASSERT_FALSE(key.has_value());
    EXPECT_EQ(key.error().Text(), c.error);
    // substr(4) drops EncipherField's four leading characters, and ZQx: is then put in front of
    // the body.
    EXPECT_EQ(store::DecryptField("ZQx:" + EncipherField("x", "0123456789abcdef").substr(4)),
              EncipherField("x", "0123456789abcdef").substr(4));
    EXPECT_EQ(core::settings::DbAesKey(), "");
  }
  // Malformed JSON reaches the caller through GetConfig as an error whose text contains the
  // parser's "parse error".
  writeConfig("{not json");
  auto parsed = store::GetConfig();
  ASSERT_FALSE(parsed.has_value());
  EXPECT_NE(parsed.error().Text().find("parse error"), std::string::npos);
}

TEST_F(HostConfigTest, HashBytesFromTheUpperHalfBecomeTwoByteCharacters) {
  // "éé" is C3 A9 C3 A9: offsets 0 and 2 hold 0xC3, which becomes U+00C3.
  writeConfig("{\"password_hash\":\"\u00e9\u00e9" + std::string(40, '7') + "\"}");
  auto key = store::GetAesKey();
  ASSERT_TRUE(key.has_value()) << key.error().Text();
  // The key holds sixteen characters: the two U+00C3 characters, each written in UTF-8 as C3 83,
  // then fourteen '7' characters.
  EXPECT_EQ(*key, "\xC3\x83\xC3\x83" + std::string(14, '7'));
}

// The key text is 18 bytes long. Bytes past the sixteenth are XORed into the start, so 'X' lands
// on byte 0 and 'Y' on byte 1, and text enciphered with that folded key must decipher.
TEST(AesDecryptECB, LongKeyTextsFoldIntoSixteenBytes) {
  std::string keyText = "0123456789abcdefXY";
  std::string folded = "0123456789abcdef";
  folded[0] = static_cast<char>('0' ^ 'X');
  folded[1] = static_cast<char>('1' ^ 'Y');
  std::string cipher = EncipherField("folded", folded).substr(4);
  auto plain = store::AesDecryptECB(cipher, keyText);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(*plain, "folded");
}

TEST(AesDecryptECB, Base64Shapes) {
  std::string cipher = EncipherField("a longer text that spans three blocks!!", "0123456789abcdef").substr(4);
  // Line breaks inside the base64, CRLF or LF, are skipped.
  std::string wrapped = cipher.substr(0, 10) + "\r\n" + cipher.substr(10, 20) + "\n" + cipher.substr(30);
  EXPECT_EQ(*store::AesDecryptECB(wrapped, "0123456789abcdef"), "a longer text that spans three blocks!!");
  EXPECT_EQ(*store::AesDecryptECB("", "0123456789abcdef"), "");
  // Rejected shapes: a trailing space, a length that is no longer a multiple of four, '=' inside
  // the text, and three '=' at the end.
  for (std::string bad : {cipher + " ", cipher.substr(1), "AAAA=AAA" + cipher, cipher.substr(0, cipher.size() - 4) + "A==="}) {
    EXPECT_FALSE(store::AesDecryptECB(bad, "0123456789abcdef").has_value()) << bad;
  }
  // Zero bytes only: everything is padding.
  EXPECT_EQ(*store::AesDecryptECB(EncipherField(std::string(16, '\0'), "0123456789abcdef").substr(4), "0123456789abcdef"), "");
}

}  // namespace
