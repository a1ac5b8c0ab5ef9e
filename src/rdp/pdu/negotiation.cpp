/*
 * Writes the client's X.224 connection request payload and reads the server's negotiation answer.
 * ClientConnectionRequest::Serialize emits an optional routing token or cookie line, then the
 * 8-byte negotiation request. The 36-byte correlation info follows only when the request's flags
 * ask for it. ServerConnectionConfirm reads the fixed 8-byte record, whose data field the caller
 * interprets according to its type.
 */
#include "rdp/pdu/negotiation.h"

#include <utility>

namespace rdp::pdu {

const std::map<uint32_t, std::string_view> NegotiationFailureCodeMap = {
    {1, "SSL_REQUIRED_BY_SERVER"},
    {2, "SSL_NOT_ALLOWED_BY_SERVER"},
    {3, "SSL_CERT_NOT_ON_SERVER"},
    {4, "INCONSISTENT_FLAGS"},
    {5, "HYBRID_REQUIRED_BY_SERVER"},
    {6, "SSL_WITH_USER_AUTH_REQUIRED_BY_SERVER"},
};

namespace {

constexpr uint8_t kRequestType = 0x01;
constexpr uint16_t kRequestLength = 8;
constexpr uint8_t kCorrelationInfoType = 0x06;
constexpr uint16_t kCorrelationInfoLength = 36;

// Carriage returns and line feeds cut from both ends.
std::string_view trimLineEnds(std::string_view s) {
  // Only line ends at either end are cut, so the value cannot add its own line end before the one
  // appended; characters inside the value stay.
  constexpr std::string_view kLineEnds = "\r\n";
  size_t first = s.find_first_not_of(kLineEnds);
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(kLineEnds);
  return s.substr(first, last - first + 1);
}

}  // namespace

std::string NegotiationResponseFlag::String() const {
  static constexpr std::pair<uint8_t, std::string_view> kNames[] = {
      {0x01, "EXTENDED_CLIENT_DATA_SUPPORTED"},
      {0x02, "DYNVC_GFX_PROTOCOL_SUPPORTED"},
      {0x08, "RESTRICTED_ADMIN_MODE_SUPPORTED"},
      {0x10, "REDIRECTED_AUTHENTICATION_MODE_SUPPORTED"},
  };
  std::string out;
  for (const auto& [bit, name] : kNames) {
    // Example: value 0x03 gives "EXTENDED_CLIENT_DATA_SUPPORTED, DYNVC_GFX_PROTOCOL_SUPPORTED",
    // and 0x04 alone gives an empty string.
    if ((value & bit) == 0) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

std::string NegotiationFailureCode::String() const {
  auto it = NegotiationFailureCodeMap.find(value);
  return it == NegotiationFailureCodeMap.end() ? std::string() : std::string(it->second);
}

void NegotiationRequest::Serialize(wire::Writer& w) const {
  w.u8(kRequestType);
  w.u8(Flags);
  w.u16le(kRequestLength);
  w.u32le(RequestedProtocols.value);
}

void CorrelationInfo::Serialize(wire::Writer& w) const {
  w.u8(kCorrelationInfoType);
  w.u8(0);  // flags
  w.u16le(kCorrelationInfoLength);
  if (CorrelationID) {
    w.Bytes(*CorrelationID);
  } else {
    // Without an id the 16 id bytes are zero, so the record keeps its fixed 36-byte length.
    w.Zeros(16);
  }
  w.Zeros(16);  // reserved
}

std::vector<uint8_t> ClientConnectionRequest::Serialize() const {
  wire::Writer w;
  // A routing token takes precedence over the cookie; when both are empty, the request starts
  // directly with the negotiation record.
  if (!RoutingToken.empty()) {
    w.Bytes(trimLineEnds(RoutingToken));
    w.Bytes("\r\n");
  } else if (!Cookie.empty()) {
    w.Bytes("Cookie: mstshash=");
    w.Bytes(trimLineEnds(Cookie));
    w.Bytes("\r\n");
  }
  NegotiationRequest.Serialize(w);
  if (NegotiationRequest.Flags & NegotiationRequest::kCorrelationInfoPresent) CorrelationInfo.Serialize(w);
  return w.Take();
}

core::Status ServerConnectionConfirm::Deserialize(wire::Reader& r) {
  Type.value = TRY(r.u8());
  Flags.value = TRY(r.u8());
  length = TRY(r.u16le());
  data = TRY(r.u32le());
  return core::Ok();
}

}  // namespace rdp::pdu
