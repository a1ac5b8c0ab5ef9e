#pragma once
// The TLS client settings of an RDP session: protocol versions TLS 1.0 to 1.3
// and the system's trusted roots.

#include <openssl/ssl.h>

#include <memory>

#include "core/error.h"

namespace rdp::net {

struct SSLCtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
using SSLCtxPtr = std::unique_ptr<SSL_CTX, SSLCtxFree>;

// The OpenSSL error queue of this thread as one text (and the queue emptied);
// `fallback` when the queue is empty.
std::string TakeOpenSSLErrors(const char* fallback);

core::Result<SSLCtxPtr> NewTLSClientContext();

}  // namespace rdp::net
