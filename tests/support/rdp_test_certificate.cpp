/*
 * Builds throwaway X.509 certificates with OpenSSL for the TLS test peers. MakeRdpTestCertificate
 * generates a P-256 key, sets a random serial, a validity window around now and a CN of the host.
 * It adds either CA or leaf extensions, then signs with the issuer's key or its own.
 * RdpTestCertificate exports the pair as PEM and gets its fingerprint from the client's own
 * routine. Any step checked by require aborts the process, so a failed setup stops the test run at
 * once.
 */
#include "support/rdp_test_certificate.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>

#include "rdp/client/net/certificate_trust.h"

namespace testing_support {

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "test certificate: %s failed\n", what);
    std::abort();
  }
}

std::string bioText(BIO* bio) {
  char* data = nullptr;
  // The returned pointer points into the BIO's own buffer, so the text is copied before bioText
  // frees the BIO it was handed.
  long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<size_t>(n));
  BIO_free(bio);
  return out;
}

void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Passing the issuer lets extension values that refer to it be resolved. The nodb call means no
  // configuration database is consulted.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  require(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Accepts IPv4 or IPv6 text. The 16-byte buffer fits an IPv6 address.
bool isIP(const std::string& host) {
  unsigned char buf[16];
  return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

}  // namespace

std::string RdpTestCertificate::CertPem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert.get());
  return bioText(bio);
}

std::string RdpTestCertificate::KeyPem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  return bioText(bio);
}

std::string RdpTestCertificate::Fingerprint() const { return rdp::net::CertificateFingerprint(cert.get()); }

RdpTestCertificate MakeRdpTestCertificate(const std::string& host, const RdpTestCertificate* issuer,
                                          bool isAuthority) {
  RdpTestCertificate out;
  out.key.reset(EVP_EC_gen("P-256"), EVP_PKEY_free);
  require(out.key != nullptr, "key");
  out.cert.reset(X509_new(), X509_free);
  X509* cert = out.cert.get();
  // The value 2 means X.509 version 3, which is needed for the extensions added below.
  X509_set_version(cert, 2);
  unsigned char serial[8];
  RAND_bytes(serial, sizeof serial);
  // Clearing the top bit keeps the 64-bit serial positive when it is encoded as an INTEGER.
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
  BN_free(bn);
  // Valid from one hour ago until one day ahead, so small clock differences between peers do not
  // make the certificate not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, out.key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(host.c_str()), -1, -1,
                             0);
  // A self-signed certificate names itself as issuer, and its own key signs it further down.
  X509* signer = issuer != nullptr ? issuer->cert.get() : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(signer));
  addExtension(cert, signer, NID_basic_constraints, isAuthority ? "critical,CA:TRUE" : "critical,CA:FALSE");
  if (isAuthority) {
    addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    addExtension(cert, signer, NID_subject_alt_name, (isIP(host) ? "IP:" : "DNS:") + host);
  }
  EVP_PKEY* signingKey = issuer != nullptr ? issuer->key.get() : out.key.get();
  require(X509_sign(cert, signingKey, EVP_sha256()) > 0, "sign");
  return out;
}

}  // namespace testing_support
