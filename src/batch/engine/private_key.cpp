#include "batch/engine/private_key.h"

#include <openssl/evp.h>

#include <algorithm>
#include <string_view>

namespace batch::engine {
namespace {

constexpr std::string_view kOpenSshBegin = "-----BEGIN OPENSSH PRIVATE KEY-----";
constexpr std::string_view kOpenSshEnd = "-----END OPENSSH PRIVATE KEY-----";
constexpr std::string_view kOpenSshMagic{"openssh-key-v1\0", 15};

std::string withoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

uint32_t bigEndian32(std::string_view bytes) {
  return (uint32_t{static_cast<unsigned char>(bytes[0])} << 24) | (uint32_t{static_cast<unsigned char>(bytes[1])} << 16) |
         (uint32_t{static_cast<unsigned char>(bytes[2])} << 8) | uint32_t{static_cast<unsigned char>(bytes[3])};
}

// The cipher named in an OpenSSH-format key ("none" when unprotected), or empty
// when the text is not such a key or cannot be read that far.
std::string openSshCipher(const std::string& text) {
  auto begin = text.find(kOpenSshBegin);
  auto end = text.find(kOpenSshEnd);
  if (begin == std::string::npos || end == std::string::npos || end < begin) return "";
  std::string body;
  for (size_t i = begin + kOpenSshBegin.size(); i < end; ++i) {
    char c = text[i];
    if (c != '\n' && c != ' ' && c != '\t') body += c;
  }
  // Only the head is needed: magic, then the cipher name as a length-prefixed string.
  body.resize(std::min<size_t>(body.size(), 96) / 4 * 4);
  std::string raw(body.size(), '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(raw.data()), reinterpret_cast<const unsigned char*>(body.data()),
                          static_cast<int>(body.size()));
  if (n < 0) return "";
  std::string_view bytes(raw.data(), static_cast<size_t>(n));
  if (bytes.size() < kOpenSshMagic.size() + 4 || bytes.substr(0, kOpenSshMagic.size()) != kOpenSshMagic) return "";
  bytes.remove_prefix(kOpenSshMagic.size());
  uint32_t len = bigEndian32(bytes);
  bytes.remove_prefix(4);
  if (len > bytes.size()) return "";
  return std::string(bytes.substr(0, len));
}

bool pemIsEncrypted(const std::string& text) {
  return text.find("Proc-Type: 4,ENCRYPTED") != std::string::npos ||
         text.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos;
}

}  // namespace

core::Result<KeyPtr> ParsePrivateKey(const std::string& stored) {
  std::string text = withoutCarriageReturns(stored);
  std::string cipher = openSshCipher(text);
  if (pemIsEncrypted(text) || (!cipher.empty() && cipher != "none")) {
    return core::Fail("ssh: this private key is passphrase protected");
  }
  ssh_key key = nullptr;
  // No passphrase and no callback: the library must never prompt on a terminal.
  if (ssh_pki_import_privkey_base64(text.c_str(), nullptr, nullptr, nullptr, &key) != SSH_OK || key == nullptr) {
    return core::Fail("ssh: cannot read the private key (expected PEM or OpenSSH form)");
  }
  return OwnKey(key);
}

}  // namespace batch::engine
