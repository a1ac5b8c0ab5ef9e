#pragma once
// Certificates made in-process for the TLS peers of the RDP tests: self-signed,
// or issued by a test authority, each with its key in PEM and its SHA-256
// fingerprint.

#include <openssl/ssl.h>

#include <memory>
#include <string>

namespace testing_support {

struct RdpTestCertificate {
  std::shared_ptr<X509> cert;
  std::shared_ptr<EVP_PKEY> key;

  std::string CertPem() const;
  std::string KeyPem() const;
  // Colon-separated upper-case hex, as the client prints it.
  std::string Fingerprint() const;
};

// A certificate for `host` (an IP address or a DNS name, also put in the
// subject alternative names), signed by `issuer`, or self-signed when null.
// `isAuthority` makes a CA certificate.
RdpTestCertificate MakeRdpTestCertificate(const std::string& host, const RdpTestCertificate* issuer = nullptr,
                                          bool isAuthority = false);

}  // namespace testing_support
