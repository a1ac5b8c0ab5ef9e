#pragma once
// Bodies of the data PDUs exchanged during connection finalization: synchronize,
// control (cooperate, request and granted control), the client's font list and
// the server's font map. All fields are little-endian.

#include <cstdint>

#include "rdp/wire/reader.h"
#include "rdp/wire/writer.h"

namespace rdp::pdu {

// The user id both sides name as the target of a synchronize PDU and as the
// originator of a Confirm Active PDU: the server channel.
inline constexpr uint16_t kServerChannelID = 0x03EA;

enum class ControlAction : uint16_t {
  RequestControl = 1,
  GrantedControl = 2,
  Cooperate = 4,
};

struct SynchronizePDUData {
  static constexpr uint16_t kSynchronize = 1;

  uint16_t MessageType = kSynchronize;

  void Serialize(wire::Writer& w) const;
  core::Status Deserialize(wire::Reader& r);
};

struct ControlPDUData {
  ControlAction Action{};
  uint16_t GrantID = 0;
  uint32_t ControlID = 0;

  void Serialize(wire::Writer& w) const;
  core::Status Deserialize(wire::Reader& r);
};

// The client announces no fonts; the body is four constants.
struct FontListPDUData {
  void Serialize(wire::Writer& w) const;
};

// The server's answer to the font list; read and discarded.
struct FontMapPDUData {
  core::Status Deserialize(wire::Reader& r);
};

}  // namespace rdp::pdu
