/*
 * Reads a server's row from the host data database, decodes it with ReadServerRow, then builds and
 * connects an SSH client. The client goes through a local proxy whose port is read from a file
 * when the row names a proxy.
 */
#include "batch/engine/connection.h"

#include <fmt/format.h>

#include "batch/engine/server_row.h"
#include "core/files.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/strconv.h"
#include "store/database.h"

namespace batch::engine {
namespace {

constexpr int64_t kDefaultProxyPort = 10808;
constexpr int64_t kConnectTimeoutSeconds = 30;

}  // namespace

std::unique_ptr<SSHClient> GetSSHConnection(int64_t sshId) {
  // row starts as a failure so it can be declared outside the block that owns the database handle.
  core::Result<core::Row> row = core::Fail("");
  {
    auto db = store::M("ssh_info", "data");
    if (!db) return nullptr;  // the builder has printed its own line
    row = db->Where("ssh_id = ?", sshId).Find();
  }  // the handle is closed as soon as the row is read
  if (!row) {
    core::Print(fmt::format("GetSSHConnection: {}", row.error().Text()));
    return nullptr;
  }
  auto server = ReadServerRow(*row);
  if (!server) {
    core::Print(fmt::format("GetSSHConnection: {}", server.error().Text()));
    return nullptr;
  }
  std::string proxyAddr = server->proxyId > 0 ? fmt::format("127.0.0.1:{}", GetProxyPort()) : "";
  auto client = NewSSHClient(server->host, server->port, server->username, server->password, server->privateKey, proxyAddr,
                             kConnectTimeoutSeconds);
  if (!client) {
    core::Print("GetSSHConnection: SSH连接失败");
    return nullptr;
  }
  if (auto connected = client->Connect(); !connected) {
    core::Print(fmt::format("GetSSHConnection: {}", connected.error().Text()));
    return nullptr;
  }
  return client;
}

int64_t GetProxyPort() {
  std::string path = core::settings::UserPath() + "/run/socks5_port.pl";
  // The write's result is ignored. If it failed, the file is still missing, the read below fails,
  // and the default port is returned.
  if (!core::FileExists(path)) (void)core::WriteFile(path, std::to_string(kDefaultProxyPort));
  auto content = core::ReadFileBytes(path);
  if (!content) {
    core::Print(fmt::format("GetProxyPort: {}", content.error().Text()));
    return kDefaultProxyPort;
  }
  return core::StringToInt(*content);
}

}  // namespace batch::engine
