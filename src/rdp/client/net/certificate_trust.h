#pragma once
// Which server certificates a session accepts.
//
// A certificate is trusted when its chain leads to a root the system trusts and
// it was issued for the host the session dials (its name, or its IP address),
// or else when its SHA-256 fingerprint is listed in the trusted-fingerprints
// file in the user folder: USER_PATH/data/rdp_trusted_fingerprints.txt. That
// file serves hosts with self-signed certificates, as Windows hosts have by
// default. It holds one fingerprint per line, in hex with or without colons, in
// either case; blank lines and text after '#' are ignored. A fingerprint is
// trusted for whichever host presents it.
//
// A refused certificate fails the handshake with a text that gives its SHA-256
// fingerprint as colon-separated hex, so that a person can decide to list it.

#include <openssl/ssl.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/error.h"

namespace rdp::net {

std::string TrustedFingerprintsPath();

// The fingerprints listed in a trusted-fingerprints file, each as 64 upper-case
// hex digits. Lines that do not hold exactly one SHA-256 fingerprint are skipped.
std::set<std::string> ParseTrustedFingerprints(std::string_view text);

// "AB:CD:..." (32 pairs).
std::string CertificateFingerprint(X509* cert);

// What the handshake learned about the server certificate, for the error text.
struct CertificateCheck {
  std::string host;
  std::set<std::string> trusted;  // as ParseTrustedFingerprints gives them
  std::string fingerprint;        // of the server certificate, once seen
  std::string problem;            // why the chain was refused, when it was
};

// Makes the handshake on `ssl` verify the server certificate as described above.
// `check` must outlive the handshake.
core::Status RequireTrustedCertificate(SSL* ssl, CertificateCheck& check);

// The error for a handshake that failed on the certificate, or nothing when the
// certificate was not the reason.
std::optional<core::Error> UntrustedCertificateError(const CertificateCheck& check);

}  // namespace rdp::net
