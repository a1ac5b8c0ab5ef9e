#pragma once
// T.124 GCC Conference Create Request and Response, the envelopes of the client
// and server settings data blocks inside the MCS Connect-Initial and
// Connect-Response. PER encoded.

#include <cstdint>
#include <span>
#include <vector>

#include "rdp/per/per.h"
#include "rdp/wire/reader.h"

namespace rdp::gcc {

// T.124 version 0.0.20.124.0.1.
inline constexpr per::ObjectIdentifier t124_02_98_oid = {0, 0, 20, 124, 0, 1};
// H.221 non-standard keys naming the user data of each direction.
inline constexpr std::string_view h221CSKey = "Duca";
inline constexpr std::string_view h221SCKey = "McDn";

struct ConferenceCreateRequest {
  std::vector<uint8_t> UserData;  // the client data blocks

  std::vector<uint8_t> Serialize() const;
};

struct ConferenceCreateResponse {
  // Reads up to the server data blocks, where the reader is left.
  core::Status Deserialize(wire::Reader& r);
};

}  // namespace rdp::gcc
