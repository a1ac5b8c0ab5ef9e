#include "rdp/client/net/tls_context.h"

#include <openssl/err.h>

#include <string>

namespace rdp::net {

namespace {

// Older Windows hosts speak only TLS 1.0 or 1.1, which OpenSSL 3 refuses at
// its default security level. The level is lowered for a session only once the
// server has chosen such a version, so that sessions on TLS 1.2 and 1.3 keep
// the default level's limits on keys and ciphers.
void allowLegacyVersionOnceChosen(int writeP, int, int contentType, const void* buf, size_t len, SSL* ssl,
                                  void*) {
  if (writeP != 0 || contentType != SSL3_RT_HANDSHAKE || len < 6) return;
  auto bytes = static_cast<const unsigned char*>(buf);
  if (bytes[0] != SSL3_MT_SERVER_HELLO) return;
  int version = (bytes[4] << 8) | bytes[5];
  if (version < TLS1_2_VERSION) SSL_set_security_level(ssl, 0);
}

}  // namespace

std::string TakeOpenSSLErrors(const char* fallback) {
  std::string text;
  while (unsigned long code = ERR_get_error()) {
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    if (!text.empty()) text += "; ";
    text += buf;
  }
  return text.empty() ? std::string(fallback) : text;
}

core::Result<SSLCtxPtr> NewTLSClientContext() {
  SSLCtxPtr ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx) return core::Fail(TakeOpenSSLErrors("cannot make a TLS context"));
  if (SSL_CTX_set_min_proto_version(ctx.get(), TLS1_VERSION) != 1 ||
      SSL_CTX_set_max_proto_version(ctx.get(), TLS1_3_VERSION) != 1) {
    return core::Fail(TakeOpenSSLErrors("cannot set the TLS versions"));
  }
  if (SSL_CTX_set_default_verify_paths(ctx.get()) != 1) {
    return core::Fail(TakeOpenSSLErrors("cannot load the trusted roots"));
  }
  SSL_CTX_set_msg_callback(ctx.get(), allowLegacyVersionOnceChosen);
  return ctx;
}

}  // namespace rdp::net
