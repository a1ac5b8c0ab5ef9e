#pragma once
// The OpenSSL BIO the session's TLS runs on: a non-blocking socket whose writes
// never raise SIGPIPE. OpenSSL's own socket BIO writes with write(2), which on
// Linux would end the whole service when a server goes away mid-write.

#include <openssl/bio.h>

namespace rdp::net {

// A BIO over `fd`; the socket stays owned by the caller.
BIO* NewSocketBIO(int fd);

}  // namespace rdp::net
