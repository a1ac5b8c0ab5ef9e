#pragma once
// A host application's files for tests: data/data.db with the tables ssh_info and
// ssh_group, and data/config.json with a "password_hash". Credential fields can be
// written enciphered the way the host application does it ("ZQx:" + Base64 of
// AES-128-ECB over zero-padded text), made here with OpenSSL directly so that tests
// check the service's decipher against an independent encipher.
//
//   testing_support::HostFixture host(dir.path());
//   int64_t web = host.AddGroup("web");
//   int64_t id = host.AddServer({.host = "127.0.0.1", .port = 2222, .username = "tester",
//                                .password = testing_support::Enciphered("secret"), .group_id = web});

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace testing_support {

// A text column value, written as is or enciphered with the fixture's key.
struct HostText {
  std::string text;
  bool enciphered = false;
  HostText() = default;
  HostText(const char* t) : text(t) {}
  HostText(std::string t) : text(std::move(t)) {}
};
inline HostText Enciphered(std::string plain) {
  HostText t(std::move(plain));
  t.enciphered = true;
  return t;
}

struct HostServer {
  int64_t ssh_id = 0;  // 0: assigned by the database
  HostText host = "127.0.0.1";
  int64_t port = 22;
  HostText username = "root";
  HostText password;
  HostText private_key;
  int64_t proxy_id = 0;
  std::string title = "server";
  int64_t group_id = 0;
  int64_t sort = 0;
  std::string os_type = "Linux";
};

// 64 ASCII characters; its key text is the bytes at the even offsets 0 to 30.
inline constexpr std::string_view kTestPasswordHash =
    "5f4dcc3b5aa765d61d8327deb882cf99a3c5e8b1d0f2e4a6b8c9d0e1f2a3b4c5";

class HostFixture {
 public:
  // Writes both files under userPath + "/data/" (the folder is created) and clears
  // the process's cached field key, which belonged to whatever config came before.
  explicit HostFixture(std::string userPath, std::string passwordHash = std::string(kTestPasswordHash));

  // The new group's id: `groupId` when given (0 included), else assigned.
  int64_t AddGroup(const std::string& name, std::optional<int64_t> groupId = std::nullopt);
  // The new server's id.
  int64_t AddServer(const HostServer& server);
  // run/socks5_port.pl with exactly `text`.
  void WriteProxyPort(const std::string& text);
  // Overwrites config.json with `text` (for missing or corrupt configurations).
  void WriteConfig(const std::string& text);

  // "ZQx:" + Base64(AES-128-ECB(zero-padded plain)) under this fixture's key.
  std::string Encipher(std::string_view plain) const;
  const std::string& dataDb() const { return dataDb_; }

 private:
  int64_t insert(const std::string& sql, const std::vector<core::Value>& values) const;
  std::string stored(const HostText& value) const;

  std::string userPath_;
  std::string dataDb_;
  std::string keyText_;
};

// Encipher with an explicit key text of exactly 16 bytes, for tests of the decipher.
std::string EncipherField(std::string_view plain, std::string_view keyText16);

}  // namespace testing_support
