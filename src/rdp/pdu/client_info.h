#pragma once
// The Client Info PDU, with which the client logs on automatically with the
// user's name and password. It carries the basic security header with the
// info-packet flag; with TLS there is no RDP-level encryption. All integers are
// little-endian, all texts UTF-16LE.

#include <cstdint>
#include <string>
#include <vector>

#include "core/error.h"

namespace rdp::pdu {

// Mouse, no Ctrl+Alt+Del, automatic logon, Unicode texts, Windows key.
inline constexpr uint32_t kInfoFlagsLogon = 0x11B;

struct ExtendedInfoPacket {
  uint32_t PerformanceFlags = 0;

  std::vector<uint8_t> Serialize() const;
};

struct ClientInfoPacket {
  uint32_t CodePage = 0;
  uint32_t Flags = kInfoFlagsLogon;
  std::string Domain;
  std::string UserName;
  std::string Password;
  std::string AlternateShell;
  std::string WorkingDir;
  ExtendedInfoPacket ExtraInfo;

  // Each text is sent without leading and trailing spaces, with a terminator
  // its count leaves out. Fails when a text is too long for its 16-bit count.
  // The working copies of the texts are wiped; the caller owns the result's.
  core::Result<std::vector<uint8_t>> Serialize() const;
};

struct ClientInfo {
  ClientInfoPacket InfoPacket;

  // The security header (info-packet flag) and the packet.
  core::Result<std::vector<uint8_t>> Serialize() const;
};

// The Client Info the client sends: the logon texts, everything else default.
ClientInfo NewClientInfo(std::string domain, std::string userName, std::string password);

}  // namespace rdp::pdu
