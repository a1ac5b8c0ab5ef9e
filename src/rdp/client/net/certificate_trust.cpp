/*
 * Builds the certificate policy for one TLS session. The trusted fingerprints are parsed from
 * text, and the CertificateCheck is attached to the SSL object under one process-wide ex-data
 * index. The verify callback reads it back for each certificate OpenSSL checks, recording the leaf
 * fingerprint and the first refusal. After a failed handshake, UntrustedCertificateError turns
 * those into the message. RequireTrustedCertificate must run before the handshake.
 */
#include "rdp/client/net/certificate_trust.h"

#include <openssl/evp.h>
#include <openssl/x509v3.h>

#include <cctype>

#include <fmt/format.h>

#include "core/settings.h"
#include "rdp/client/net/address.h"

namespace rdp::net {

namespace {

constexpr size_t kSha256HexDigits = 64;

// The index under which an SSL object carries its CertificateCheck.
int checkIndex() {
  // The static is initialized once, even with several threads, so every session uses the same
  // index.
  static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

std::string withoutColons(std::string_view fingerprint) {
  std::string out;
  for (char c : fingerprint) {
    // Removes colons and upper-cases each character, so "ab:Cd" becomes "ABCD". Other separators
    // such as spaces are kept and then fail the length or hex test.
    if (c != ':') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

bool isHexDigits(std::string_view s) {
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n";
  size_t first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  // For example, "  ab \n" becomes "ab", and a line of blanks only becomes empty.
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// Accepts what the chain check refused when the certificate is listed by
// fingerprint; remembers the first refusal for the error text.
int verifyCallback(int preverifyOk, X509_STORE_CTX* store) {
  auto ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto check = static_cast<CertificateCheck*>(SSL_get_ex_data(ssl, checkIndex()));
  // An SSL object without an attached check has every certificate refused.
  if (check == nullptr) return 0;
  // The store context's target certificate is the leaf, so its fingerprint is taken once, at the
  // first callback, whatever depth that call concerns.
  if (X509* leaf = X509_STORE_CTX_get0_cert(store); leaf != nullptr && check->fingerprint.empty()) {
    check->fingerprint = CertificateFingerprint(leaf);
  }
  if (preverifyOk == 1) return 1;
  // A listed leaf fingerprint overrides a failed chain check at any depth.
  if (!check->fingerprint.empty() && check->trusted.contains(withoutColons(check->fingerprint))) return 1;
  // Only the first refusal is kept, which is the one the error text reports.
  if (check->problem.empty()) {
    check->problem = X509_verify_cert_error_string(X509_STORE_CTX_get_error(store));
  }
  return 0;
}

}  // namespace

std::string TrustedFingerprintsPath() { return core::settings::UserPath() + "/data/rdp_trusted_fingerprints.txt"; }

std::set<std::string> ParseTrustedFingerprints(std::string_view text) {
  std::set<std::string> out;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Text after '#' is cut off before trimming, so "AB:CD:...  # lab" keeps only the digits.
    line = trim(line.substr(0, line.find('#')));
    std::string digits = withoutColons(line);
    // A colon-separated SHA-256 fingerprint of 95 characters reduces to the 64 digits checked
    // here.
    if (digits.size() == kSha256HexDigits && isHexDigits(digits)) out.insert(digits);
  }
  return out;
}

std::string CertificateFingerprint(X509* cert) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // On failure the fingerprint is empty, which the callback treats as not yet seen and which can
  // never match a listed one.
  if (X509_digest(cert, EVP_sha256(), digest, &length) != 1) return {};
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    if (i > 0) out += ':';
    out += fmt::format("{:02X}", digest[i]);
  }
  return out;
}

core::Status RequireTrustedCertificate(SSL* ssl, CertificateCheck& check) {
  if (SSL_set_ex_data(ssl, checkIndex(), &check) != 1) return core::Fail("cannot attach the certificate check");
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  // An IP literal is matched against the certificate's IP addresses, and a name against its DNS
  // names.
  int named = IsIPAddress(check.host) ? X509_VERIFY_PARAM_set1_ip_asc(param, check.host.c_str())
                                      : X509_VERIFY_PARAM_set1_host(param, check.host.c_str(), check.host.size());
  if (named != 1) return core::Fail(fmt::format("cannot check certificates for host {}", check.host));
  // SNI carries host names only, so none is sent for an IP address.
  if (!IsIPAddress(check.host)) SSL_set_tlsext_host_name(ssl, check.host.c_str());
  // With SSL_VERIFY_PEER, a 0 from the callback aborts the handshake.
  SSL_set_verify(ssl, SSL_VERIFY_PEER, verifyCallback);
  return core::Ok();
}

std::optional<core::Error> UntrustedCertificateError(const CertificateCheck& check) {
  // An empty problem means no certificate was refused, so the handshake failed for another reason.
  if (check.problem.empty()) return std::nullopt;
  return core::Error::New(fmt::format(
      "certificate of {} is not trusted ({}); its SHA-256 fingerprint is {}; to trust it, add that line to {}",
      check.host, check.problem, check.fingerprint, TrustedFingerprintsPath()));
}

}  // namespace rdp::net
