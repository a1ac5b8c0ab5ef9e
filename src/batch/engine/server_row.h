#pragma once
// A server's connection settings, read from its row of the host application's
// ssh_info table with the credential fields deciphered (in memory only).

#include <cstdint>
#include <string>

#include "core/error.h"
#include "core/value.h"

namespace batch::engine {

struct ServerSettings {
  std::string host;
  int64_t port = 0;
  std::string username;
  std::string password;
  std::string privateKey;
  int64_t proxyId = 0;
};

// The host application writes text and integers here; a row that breaks that
// is refused with a text naming the column (never its value, which may be a
// credential). host, port and username are required; password, private_key and
// proxy_id may be absent or null (empty, empty, direct).
core::Result<ServerSettings> ReadServerRow(const core::Row& row);

}  // namespace batch::engine
