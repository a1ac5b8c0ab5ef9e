/*
 * Frames a capability set. Serialize writes the body into a scratch writer first so that the
 * header length can include it. DeserializeQuick consumes a set from the reader and keeps only its
 * type.
 */
#include "rdp/pdu/capability_set.h"

#include <fmt/format.h>

namespace rdp::pdu {

namespace {

void serializeBody(uint16_t type, const CapabilitySet::Bodies& body, wire::Writer& w) {
  std::visit(
      [&](const auto& record) {
        using T = std::decay_t<decltype(record)>;
        if constexpr (!std::is_same_v<T, std::monostate>) {
          // The body is written only when the held record's kType matches type; monostate or a
          // mismatch writes nothing.
          if (T::kType == type) record.Serialize(w);
        }
      },
      body);
}

}  // namespace

std::vector<uint8_t> CapabilitySet::Serialize() const {
  wire::Writer body;
  serializeBody(CapabilitySetType, Body, body);
  wire::Writer w;
  w.u16le(CapabilitySetType);
  // The length counts the 4-byte header. For example, a General body of 20 bytes gives 24.
  w.u16le(static_cast<uint16_t>(body.Size() + kHeaderSize));
  w.Bytes(body.Data());
  return w.Take();
}

core::Status CapabilitySet::DeserializeQuick(wire::Reader& r) {
  CapabilitySetType = TRY(r.u16le());
  uint16_t length = TRY(r.u16le());
  // Below 4, the subtraction in the skip would wrap around as a size_t.
  if (length < kHeaderSize) {
    return core::Fail(fmt::format("capability set {} length {} is below its header size",
                                  CapabilitySetType, length));
  }
  TRY_VOID(r.Skip(length - kHeaderSize));
  // Clearing the body keeps a reused set from carrying an old record; serializing it afterwards
  // yields the header alone.
  Body = std::monostate{};
  return core::Ok();
}

}  // namespace rdp::pdu
