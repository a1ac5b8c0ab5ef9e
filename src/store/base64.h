#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding required), through OpenSSL's
// decoder. Line feeds and carriage returns are skipped; any other stray byte,
// including a blank, is an error.

#include <string>
#include <string_view>

#include "core/error.h"

namespace store {

core::Result<std::string> DecodeBase64(std::string_view text);

}  // namespace store
