#pragma once
// From a queued task's server id to a connected client.

#include <cstdint>
#include <memory>

#include "batch/engine/ssh_client.h"

namespace batch::engine {

// The server's row of the host database, its credentials deciphered, connected
// directly or through the local SOCKS5 proxy. Nothing on any failure, after one
// line on standard output saying why. The caller owns and closes the client.
std::unique_ptr<SSHClient> GetSSHConnection(int64_t sshId);

// The host application's proxy port from run/socks5_port.pl, created with
// "10808" when missing. Content that is not a decimal number gives 0, which
// makes the proxy connection fail.
int64_t GetProxyPort();

}  // namespace batch::engine
