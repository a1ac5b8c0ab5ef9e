#pragma once
// Reading the private key text stored for a server.

#include <string>

#include "batch/engine/ssh_handles.h"
#include "core/error.h"

namespace batch::engine {

// A key in PEM (PKCS#1, SEC1, PKCS#8) or OpenSSH form without a passphrase.
// The service has nobody to ask for a passphrase, so a protected key fails
// with a text that says so.
core::Result<KeyPtr> ParsePrivateKey(const std::string& text);

}  // namespace batch::engine
