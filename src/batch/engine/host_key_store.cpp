/*
 * Implements trust-on-first-use host-key checking for libssh sessions against a single known_hosts
 * file. UseHostKeyStore must be called on a session before it connects so that libssh reads that
 * file. VerifyHostKey is called after the key exchange and maps libssh's known-server result to
 * accept, record or fail. Recording asks libssh for the formatted entry and appends it with
 * O_APPEND. Mismatch errors fetch the presented key's type and SHA-256 fingerprint for the
 * message.
 */
#include "batch/engine/host_key_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "batch/engine/ssh_handles.h"
#include "batch/engine/tcp_dial.h"
#include "core/files.h"
#include "core/settings.h"

namespace batch::engine {
namespace {

struct PresentedKey {
  std::string type;
  std::string fingerprint;
};

core::Result<PresentedKey> presentedKey(ssh_session session) {
  ssh_key raw = nullptr;
  // raw is handed to KeyPtr only after this check, so the early return has nothing to free.
  if (ssh_get_server_publickey(session, &raw) != SSH_OK || raw == nullptr) {
    return core::Fail(fmt::format("no server host key: {}", ssh_get_error(session)));
  }
  KeyPtr key = OwnKey(raw);
  unsigned char* hash = nullptr;
  size_t hashLen = 0;
  if (ssh_get_publickey_hash(key.get(), SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLen) != SSH_OK) {
    return core::Fail("cannot hash the server host key");
  }
  // The hash buffer is released right after formatting, while the fingerprint text stays owned by
  // SshText.
  SshText fingerprint(ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLen));
  ssh_clean_pubkey_hash(&hash);
  const char* type = ssh_key_type_to_char(ssh_key_type(key.get()));
  // The fallbacks keep the error message readable when libssh cannot name the key type or format
  // the hash.
  return PresentedKey{type != nullptr ? type : "unknown", fingerprint ? fingerprint.get() : "SHA256:?"};
}

// Appends one line, starting on a fresh line when a hand edit left the last
// line unterminated.
core::Status appendLine(const std::string& path, const std::string& line) {
  std::string existing = core::ReadFile(path);
  // If the file ends in "a b" with no newline, the new entry is prefixed with "\n" so it does not
  // join that line.
  std::string text = (!existing.empty() && existing.back() != '\n') ? "\n" + line : line;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return core::Fail(fmt::format("open {}: {}", path, std::strerror(errno)));
  // errno is saved before close, which may change it; a short write counts as a failure.
  ssize_t n = ::write(fd, text.data(), text.size());
  int writeErrno = errno;
  ::close(fd);
  if (n != static_cast<ssize_t>(text.size())) return core::Fail(fmt::format("write {}: {}", path, std::strerror(writeErrno)));
  return core::Ok();
}

core::Status recordKey(ssh_session session, const std::string& path) {
  char* entry = nullptr;
  if (ssh_session_export_known_hosts_entry(session, &entry) != SSH_OK || entry == nullptr) {
    return core::Fail(fmt::format("cannot format the host key entry: {}", ssh_get_error(session)));
  }
  SshText owned(entry);
  std::string line = owned.get();
  // Each recorded entry ends in a newline, so the next append starts on a fresh line.
  if (line.empty() || line.back() != '\n') line += '\n';
  return appendLine(path, line);
}

core::Status mismatch(ssh_session session, const std::string& path, const std::string& host, int64_t port,
                      std::string_view recorded) {
  PresentedKey key = TRY(presentedKey(session));
  return core::Fail(fmt::format(
      "host key mismatch for {} (host {}, port {}): the server presented {} key {}, {} in {}; if the server's key "
      "was changed on purpose, delete its line there",
      JoinHostPort(host, port), host, port, key.type, key.fingerprint, recorded, path));
}

}  // namespace

std::string KnownHostsPath() { return core::settings::UserPath() + "/data/known_hosts"; }

core::Status UseHostKeyStore(ssh_session session, const std::string& path) {
  if (ssh_options_set(session, SSH_OPTIONS_KNOWNHOSTS, path.c_str()) != SSH_OK ||
      ssh_options_set(session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, path.c_str()) != SSH_OK) {
    return core::Fail(fmt::format("host key store {}: {}", path, ssh_get_error(session)));
  }
  return core::Ok();
}

core::Status VerifyHostKey(ssh_session session, const std::string& path, const std::string& host, int64_t port) {
  std::string server = JoinHostPort(host, port);
  switch (ssh_session_is_known_server(session)) {
    case SSH_KNOWN_HOSTS_OK:
      return core::Ok();
    case SSH_KNOWN_HOSTS_NOT_FOUND:
    // No entry for the host and no file at all both mean first use: the presented key is recorded
    // and accepted.
    case SSH_KNOWN_HOSTS_UNKNOWN: {
      auto recorded = recordKey(session, path);
      if (!recorded) return core::Fail(core::Error::Wrap(fmt::format("host key of {} not recorded", server), recorded.error()));
      return core::Ok();
    }
    case SSH_KNOWN_HOSTS_CHANGED:
      return mismatch(session, path, host, port, "which differs from the key recorded");
    // A key of another type recorded for the host is refused like a changed key, not recorded
    // alongside it.
    case SSH_KNOWN_HOSTS_OTHER:
      return mismatch(session, path, host, port, "but a key of another type is recorded for it");
    case SSH_KNOWN_HOSTS_ERROR:
    // Errors and any result not listed above fail with libssh's own message.
    default:
      return core::Fail(fmt::format("host key check for {} against {}: {}", server, path, ssh_get_error(session)));
  }
}

}  // namespace batch::engine
