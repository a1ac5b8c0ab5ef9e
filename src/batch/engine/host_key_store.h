#pragma once
// The service's own record of SSH host keys: a file in the OpenSSH known_hosts
// format under the user folder, so people can read, check and edit it with the
// usual tools. Trust on first use: the first key a server presents for its
// host and port is recorded; later connections must present that key.

#include <cstdint>
#include <string>

#include <libssh/libssh.h>

#include "core/error.h"

namespace batch::engine {

// USER_PATH + "/data/known_hosts".
std::string KnownHostsPath();

// Points the session's host-key checks (and its choice of host-key algorithm)
// at `path` alone, so the user's own ~/.ssh files never take part.
core::Status UseHostKeyStore(ssh_session session, const std::string& path);

// After the key exchange: accepts a recorded key, records a key for a server
// seen for the first time, and fails for any other key with a text that names
// the server and the presented key's SHA-256 fingerprint.
core::Status VerifyHostKey(ssh_session session, const std::string& path, const std::string& host, int64_t port);

}  // namespace batch::engine
