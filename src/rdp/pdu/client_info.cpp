/*
 * Builds the bytes of the Client Info PDU. ClientInfo::Serialize asks ClientInfoPacket::Serialize
 * for the packet, and then wraps that packet in the security header. ClientInfoPacket::Serialize
 * encodes its five logon texts through encodeLogonText, then writes the code page, the flags, the
 * five counts, the five texts and the fixed extended info block. Every intermediate buffer that
 * may hold the password is wiped with OPENSSL_cleanse before release, on the failure path as well.
 */
#include "rdp/pdu/client_info.h"

#include <array>
#include <string_view>

#include <fmt/format.h>
#include <openssl/crypto.h>

#include "rdp/headers/security.h"
#include "rdp/utf16/utf16.h"
#include "rdp/wire/writer.h"

namespace rdp::pdu {

namespace {

constexpr uint16_t kAddressFamilyIPv4 = 0x0002;
constexpr size_t kTimeZoneSize = 172;

// Only the space character is trimmed; tabs and other whitespace stay, and a text of spaces alone
// becomes empty.
std::string_view trimSpaces(std::string_view text) {
  auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// A logon text as sent: terminated UTF-16LE, and its count without the terminator.
struct LogonText {
  uint16_t cb = 0;
  std::vector<uint8_t> bytes;
};

// The password passes through here; its working copies are wiped before their
// memory is given back.
template <class Bytes>
void wipe(Bytes& bytes) {
  OPENSSL_cleanse(bytes.data(), bytes.size());
}

core::Result<LogonText> encodeLogonText(std::string_view text) {
  std::string terminated(trimSpaces(text));
  terminated.push_back('\0');
  auto bytes = utf16::Encode(terminated);
  wipe(terminated);
  // The 2-byte UTF-16 terminator is left out of the count: "bob" becomes 8 bytes and cb 6, while
  // an empty or all-space text becomes 2 bytes with cb 0.
  size_t cb = bytes.size() - 2;
  if (cb > UINT16_MAX) {
    wipe(bytes);
    return core::Fail(fmt::format("logon text too long: {} bytes", cb));
  }
  return LogonText{static_cast<uint16_t>(cb), std::move(bytes)};
}

// The empty client address and client directory: a terminator and its 2-byte count.
void writeEmptyCountedText(wire::Writer& w) {
  w.u16le(2);
  w.u16le(0);
}

}  // namespace

// The block is always 190 bytes: address family 2, two empty counted texts of 4 each, 172 zero
// bytes for the time zone, session id 4 and performance flags 4.
std::vector<uint8_t> ExtendedInfoPacket::Serialize() const {
  wire::Writer w;
  w.u16le(kAddressFamilyIPv4);
  writeEmptyCountedText(w);  // client address
  writeEmptyCountedText(w);  // client directory
  w.Zeros(kTimeZoneSize);
  w.u32le(0);  // client session id
  w.u32le(PerformanceFlags);
  return w.Take();
}

core::Result<std::vector<uint8_t>> ClientInfoPacket::Serialize() const {
  std::array<const std::string*, 5> texts{&Domain, &UserName, &Password, &AlternateShell, &WorkingDir};
  std::array<LogonText, 5> encoded;
  auto wipeEncoded = [&] {
    for (auto& text : encoded) wipe(text.bytes);
  };
  for (size_t i = 0; i < texts.size(); ++i) {
    auto text = encodeLogonText(*texts[i]);
    if (!text) {
      wipeEncoded();
      return core::Fail(text.error());
    }
    encoded[i] = std::move(*text);
  }

  wire::Writer w;
  w.u32le(CodePage);
  w.u32le(Flags);
  // All five counts come before all five texts, both in the order of the texts array.
  for (const auto& text : encoded) w.u16le(text.cb);
  for (const auto& text : encoded) w.Bytes(text.bytes);
  w.Bytes(ExtraInfo.Serialize());
  wipeEncoded();
  return w.Take();
}

core::Result<std::vector<uint8_t>> ClientInfo::Serialize() const {
  auto packet = TRY(InfoPacket.Serialize());
  auto pdu = headers::WrapSecurityFlag(headers::kSecInfoPacket, packet);
  wipe(packet);
  return pdu;
}

ClientInfo NewClientInfo(std::string domain, std::string userName, std::string password) {
  ClientInfo info;
  info.InfoPacket.Domain = std::move(domain);
  info.InfoPacket.UserName = std::move(userName);
  info.InfoPacket.Password = std::move(password);
  return info;
}

}  // namespace rdp::pdu
