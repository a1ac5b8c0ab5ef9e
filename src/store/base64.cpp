#include "store/base64.h"

#include <openssl/evp.h>

#include <optional>

#include <fmt/format.h>

namespace store {
namespace {

bool inAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

core::Error illegalAt(size_t offset) { return core::Error::New(fmt::format("illegal base64 data at input byte {}", offset)); }

// The offset of the first byte that is not where it may be, if any. OpenSSL's
// block decoder is lenient about blanks, so the shape is checked here first.
std::optional<size_t> firstIllegal(std::string_view text, size_t& padding) {
  padding = 0;
  if (text.size() % 4 != 0) return text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inAlphabet(c)) {
      if (padding > 0) return i;  // data after padding
      continue;
    }
    if (c != '=' || i + 2 < text.size()) return i;  // padding only in the last two places
    ++padding;
  }
  return std::nullopt;
}

}  // namespace

core::Result<std::string> DecodeBase64(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (char c : text) {
    if (c != '\r' && c != '\n') compact += c;
  }
  size_t padding = 0;
  if (auto bad = firstIllegal(compact, padding)) return core::Fail(illegalAt(*bad));
  if (compact.empty()) return std::string();
  std::string out(compact.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(compact.data()), static_cast<int>(compact.size()));
  if (n < 0) return core::Fail(illegalAt(0));
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

}  // namespace store
