#pragma once
// The Set Error Info body and the names of the error-info codes a server sends
// before it ends a session.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rdp/wire/reader.h"

namespace rdp::pdu {

struct ErrorInfoPDUData {
  uint32_t ErrorInfo = 0;

  core::Status Deserialize(wire::Reader& r);
};

// Read-only table from error-info code to its protocol name (ERRINFO_...).
class ErrorInfoMap {
 public:
  std::optional<std::string_view> Lookup(uint32_t code) const;
  size_t Size() const;
};

extern const ErrorInfoMap errorInfoMap;

// The code's name, or "unknown code: <code>" for a code the table lacks.
std::string DescribeErrorInfo(uint32_t code);

}  // namespace rdp::pdu
