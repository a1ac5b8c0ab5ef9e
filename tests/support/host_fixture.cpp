/*
 * Prepares a user folder for host tests: data/config.json carrying the password hash, and
 * data/data.db with the ssh_group and ssh_info tables. Groups and servers are then inserted into
 * those tables. Text fields can be stored enciphered under a 16-byte key taken from every second
 * character of the hash. Enciphering is AES-128 ECB over zero-padded blocks, base64-encoded behind
 * a fixed prefix. Each insert opens its own connection, and failures throw std::runtime_error.
 */
#include "support/host_fixture.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

#include "core/files.h"
#include "core/settings.h"

namespace testing_support {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE ssh_group (group_id INTEGER PRIMARY KEY AUTOINCREMENT, group_name TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE ssh_info (ssh_id INTEGER PRIMARY KEY AUTOINCREMENT, host TEXT, port INTEGER, username TEXT,"
    " password TEXT, private_key TEXT, proxy_id INTEGER, title TEXT, group_id INTEGER, sort INTEGER,"
    " os_type TEXT);";

void check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("host fixture: " + what);
}

using Db = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// The handle goes into Db before the check, so it is closed even when opening fails.
Db open(const std::string& file) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Db db(raw, &sqlite3_close);
  check(rc == SQLITE_OK, "open " + file);
  return db;
}

// Leaves room for 4 characters per started 3-byte group plus the NUL that EVP_EncodeBlock writes,
// then cuts to its returned count: 16 bytes give 24 characters.
std::string base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

// Zero-pads to a multiple of 16 and turns library padding off, so the cipher text is exactly the
// padded length: 5 plain bytes give one block. Empty text gives no blocks, only the prefix.
std::string EncipherField(std::string_view plain, std::string_view keyText16) {
  check(keyText16.size() == 16, "the key text must be 16 bytes");
  std::string padded(plain);
  padded.resize((padded.size() + 15) / 16 * 16, '\0');
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  check(EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr,
                           reinterpret_cast<const unsigned char*>(keyText16.data()), nullptr) == 1,
        "cipher setup");
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  // The 16 spare bytes are for EVP_EncryptFinal_ex, which writes nothing here because padding is
  // off.
  std::string cipher(padded.size() + 16, '\0');
  int n = 0;
  int last = 0;
  auto* out = reinterpret_cast<unsigned char*>(cipher.data());
  check(EVP_EncryptUpdate(ctx.get(), out, &n, reinterpret_cast<const unsigned char*>(padded.data()),
                          static_cast<int>(padded.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), out + n, &last) == 1,
        "encipher");
  cipher.resize(static_cast<size_t>(n + last));
  return "ZQx:" + base64(cipher);
}

// The key is the 16 characters at even positions 0 to 30, hence the 31-character minimum. Each
// must be ASCII.
HostFixture::HostFixture(std::string userPath, std::string passwordHash)
    : userPath_(std::move(userPath)), dataDb_(userPath_ + "/data/data.db") {
  check(passwordHash.size() >= 31, "password_hash needs 31 bytes");
  for (size_t i = 0; i <= 30; i += 2) {
    check(static_cast<unsigned char>(passwordHash[i]) < 0x80, "the fixture keeps password_hash ASCII");
    keyText_ += passwordHash[i];
  }
  check(core::MakeDirs(userPath_ + "/data", 0700).has_value(), "data folder");
  WriteConfig(R"({"password_hash":")" + passwordHash + R"(","theme":"dark"})");
  Db db = open(dataDb_);
  check(sqlite3_exec(db.get(), kSchema, nullptr, nullptr, nullptr) == SQLITE_OK, "schema");
}

void HostFixture::WriteConfig(const std::string& text) {
  check(core::WriteFile(userPath_ + "/data/config.json", text).has_value(), "config.json");
  core::settings::SetDbAesKey("");
}

void HostFixture::WriteProxyPort(const std::string& text) {
  check(core::MakeDirs(userPath_ + "/run", 0700).has_value(), "run folder");
  check(core::WriteFile(userPath_ + "/run/socks5_port.pl", text).has_value(), "port file");
}

std::string HostFixture::Encipher(std::string_view plain) const { return EncipherField(plain, keyText_); }

std::string HostFixture::stored(const HostText& value) const {
  return value.enciphered ? Encipher(value.text) : value.text;
}

// Values bind by position from 1: int64_t as an integer, anything else as a string that SQLite
// copies (SQLITE_TRANSIENT). The statement must finish in one step, and the new row id is
// returned.
int64_t HostFixture::insert(const std::string& sql, const std::vector<core::Value>& values) const {
  Db db = open(dataDb_);
  sqlite3_stmt* raw = nullptr;
  check(sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &raw, nullptr) == SQLITE_OK, sqlite3_errmsg(db.get()));
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
  for (size_t i = 0; i < values.size(); ++i) {
    int index = static_cast<int>(i + 1);
    if (auto n = std::get_if<int64_t>(&values[i])) {
      sqlite3_bind_int64(raw, index, *n);
    } else {
      const std::string& t = std::get<std::string>(values[i]);
      sqlite3_bind_text(raw, index, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
  }
  check(sqlite3_step(raw) == SQLITE_DONE, sqlite3_errmsg(db.get()));
  return sqlite3_last_insert_rowid(db.get());
}

// Without groupId, AUTOINCREMENT picks the id; with it, the given id is stored.
int64_t HostFixture::AddGroup(const std::string& name, std::optional<int64_t> groupId) {
  if (groupId) return insert("INSERT INTO ssh_group (group_id, group_name) VALUES (?, ?)", {*groupId, name});
  return insert("INSERT INTO ssh_group (group_name) VALUES (?)", {name});
}

// Host, username, password and private key go through stored(), which enciphers those marked so.
// Other fields are stored as given.
int64_t HostFixture::AddServer(const HostServer& s) {
  std::vector<core::Value> values{stored(s.host), s.port,  stored(s.username), stored(s.password),
                                  stored(s.private_key), s.proxy_id, s.title, s.group_id, s.sort, s.os_type};
  std::string columns = "host, port, username, password, private_key, proxy_id, title, group_id, sort, os_type";
  std::string marks = "?, ?, ?, ?, ?, ?, ?, ?, ?, ?";
  // An ssh_id of 0 lets the database choose. Any other id is prepended to columns, marks and
  // values together, so positions stay aligned.
  if (s.ssh_id != 0) {
    columns = "ssh_id, " + columns;
    marks = "?, " + marks;
    values.insert(values.begin(), s.ssh_id);
  }
  return insert("INSERT INTO ssh_info (" + columns + ") VALUES (" + marks + ")", values);
}

}  // namespace testing_support
