#include "batch/engine/server_row.h"

#include <fmt/format.h>

#include "store/host_config.h"

namespace batch::engine {
namespace {

enum class Presence { Required, Optional };

core::Result<std::string> textColumn(const core::Row& row, const char* column, Presence presence) {
  auto it = row.find(column);
  if (it == row.end() || core::IsNull(it->second)) {
    if (presence == Presence::Optional) return std::string();
    return core::Fail(fmt::format("server row has no {}", column));
  }
  const auto* text = std::get_if<std::string>(&it->second);
  if (text == nullptr) return core::Fail(fmt::format("server row: {} is not text", column));
  return store::DecryptField(*text);
}

core::Result<int64_t> integerColumn(const core::Row& row, const char* column, Presence presence) {
  auto it = row.find(column);
  if (it == row.end() || core::IsNull(it->second)) {
    if (presence == Presence::Optional) return int64_t{0};
    return core::Fail(fmt::format("server row has no {}", column));
  }
  const auto* number = std::get_if<int64_t>(&it->second);
  if (number == nullptr) return core::Fail(fmt::format("server row: {} is not an integer", column));
  return *number;
}

}  // namespace

core::Result<ServerSettings> ReadServerRow(const core::Row& row) {
  ServerSettings s;
  s.host = TRY(textColumn(row, "host", Presence::Required));
  s.port = TRY(integerColumn(row, "port", Presence::Required));
  if (s.port < 1 || s.port > 65535) return core::Fail(fmt::format("server row: port {} out of range", s.port));
  s.username = TRY(textColumn(row, "username", Presence::Required));
  s.password = TRY(textColumn(row, "password", Presence::Optional));
  s.privateKey = TRY(textColumn(row, "private_key", Presence::Optional));
  s.proxyId = TRY(integerColumn(row, "proxy_id", Presence::Optional));
  return s;
}

}  // namespace batch::engine
