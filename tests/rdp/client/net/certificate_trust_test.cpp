/*
 * Tests how the RDP client decides to trust a server's TLS certificate. It covers parsing the
 * trusted-fingerprint file, refusing an unlisted self-signed certificate with a message that names
 * its fingerprint and the file, and accepting a listed fingerprint in any written form. It also
 * covers a chain to a root made trusted through SSL_CERT_FILE, a chain for another host, TLS 1.0,
 * and NewClient's errors. Getting past TLS is shown by the later EOF, since the scripts close
 * after the Connect-Initial.
 */
#include "rdp/client/net/certificate_trust.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "support/rdp_client_fixture.h"
#include "support/fake_rdp_server.h"

namespace rdp::net {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// The scripts end after the Connect-Initial: a client that got past TLS fails there.
void expectPassedTLS(const core::Status& s) {
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Text(), "basic settings exchange: EOF");
}

// These are 64 hex digits, the length of a SHA-256 fingerprint, in uppercase with no colons, the
// form every parsed entry is compared with.
constexpr const char* kUpper = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";

TEST(TrustedFingerprints, ParseTable) {
  const std::string colons =
      "01:23:45:67:89:ab:cd:ef:01:23:45:67:89:ab:cd:ef:01:23:45:67:89:ab:cd:ef:01:23:45:67:89:ab:cd:ef";
  struct Case {
    std::string text;
    size_t count;
  };
  // Spaces, a trailing "#" comment and CRLF are ignored, and a comment-only line yields nothing.
  // 62 or 66 digits or non-hex characters are refused, and the same fingerprint written twice
  // gives one entry.
  const Case cases[] = {
      {"", 0},
      {kUpper, 1},
      {colons, 1},
      {"  " + colons + "  # the lab host\r\n", 1},
      {"# " + std::string(kUpper) + "\n", 0},  // a comment only
      {std::string(kUpper).substr(2), 0},      // too short
      {std::string(kUpper) + "00", 0},         // too long
      {"zz" + std::string(kUpper).substr(2), 0},
      {std::string(kUpper) + "\n\n" + colons, 1},  // the same one twice
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = ParseTrustedFingerprints(c.text);
    EXPECT_EQ(got.size(), c.count);
    if (c.count == 1) EXPECT_EQ(*got.begin(), kUpper);
  }
}

// Connection initiation against servers with various certificates.
class CertificateTrustTest : public RdpClientTest {
 protected:
  // A NewClient failure is turned into a failed Status, so callers see one result either way.
  core::Status initiate(const FakeRdpServer& server) {
    auto c = NewClient(server.address(), "user", "secret", 800, 600);
    if (!c) return core::Fail(c.error());
    return (*c)->Connect();
  }
  static FakeRdpScript initiationScript() {
    // The server selects SSL, performs TLS, expects the Connect-Initial and then closes.
    return {Expect(), Send(rdp_server::NegotiationResponse(rdp_server::kProtocolSSL)), StartTls(), Expect(),
            CloseConnection()};
  }
  void writeTrusted(const std::string& text) {
    // The data folder under userFolder() is created before the file is written.
    ASSERT_TRUE(core::MakeDirs(userFolder() + "/data", 0755));
    ASSERT_TRUE(core::WriteFile(TrustedFingerprintsPath(), text));
  }
};

TEST_F(CertificateTrustTest, RefusesAnUnlistedSelfSignedCertificateNamingItsFingerprint) {
  FakeRdpServer server(initiationScript());
  auto s = initiate(server);
  ASSERT_FALSE(s);
  // The message gives the host, the reason OpenSSL reported, the fingerprint and the file to add
  // it to.
  EXPECT_EQ(s.error().Text(),
            "connection initiation: TLS handshake: certificate of 127.0.0.1 is not trusted (self-signed "
            "certificate); its SHA-256 fingerprint is " +
                server.Fingerprint() + "; to trust it, add that line to " + TrustedFingerprintsPath());
}

TEST_F(CertificateTrustTest, AcceptsAListedFingerprintInAnyForm) {
  FakeRdpServer server(initiationScript());
  std::string plain;
  // The fingerprint is lowercased and its colons dropped, to show the listed form need not match
  // the one the client reports.
  for (char ch : server.Fingerprint()) {
    if (ch != ':') plain += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  writeTrusted("# lab\n" + plain + "  # comment\n");
  auto s = initiate(server);
  expectPassedTLS(s);
}

// Trusted roots come from OpenSSL's default paths, which SSL_CERT_FILE overrides.
class TrustedRoot {
 public:
  // Saves the previous SSL_CERT_FILE, writes the authority's PEM and points the variable at it.
  // The destructor restores or unsets the variable, so later tests see the original value.
  TrustedRoot(const std::string& folder, const RdpTestCertificate& authority) : path_(folder + "/roots.pem") {
    if (const char* before = std::getenv("SSL_CERT_FILE")) before_ = before;
    EXPECT_TRUE(core::WriteFile(path_, authority.CertPem()));
    ::setenv("SSL_CERT_FILE", path_.c_str(), 1);
  }
  ~TrustedRoot() {
    if (before_) {
      ::setenv("SSL_CERT_FILE", before_->c_str(), 1);
    } else {
      ::unsetenv("SSL_CERT_FILE");
    }
  }

 private:
  std::string path_;
  std::optional<std::string> before_;
};

TEST_F(CertificateTrustTest, AcceptsAChainToATrustedRootIssuedForTheHost) {
  auto authority = MakeRdpTestCertificate("Test Authority", nullptr, true);
  TrustedRoot root(userFolder(), authority);
  FakeRdpServer server(initiationScript(), {.certificate = MakeRdpTestCertificate("127.0.0.1", &authority)});
  auto s = initiate(server);
  expectPassedTLS(s);
}

TEST_F(CertificateTrustTest, RefusesAChainIssuedForAnotherHost) {
  auto authority = MakeRdpTestCertificate("Test Authority", nullptr, true);
  TrustedRoot root(userFolder(), authority);
  FakeRdpServer server(initiationScript(), {.certificate = MakeRdpTestCertificate("10.9.9.9", &authority)});
  auto s = initiate(server);
  ASSERT_FALSE(s);
  // The mismatch is reported with the fingerprint, so the certificate can still be trusted by
  // listing it.
  EXPECT_NE(s.error().Text().find("is not trusted (IP address mismatch)"), std::string::npos) << s.error().Text();
  EXPECT_NE(s.error().Text().find(server.Fingerprint()), std::string::npos);
}

TEST_F(CertificateTrustTest, SpeaksTLS10ToAnOldServer) {
  FakeRdpServer server(initiationScript(), {.maxTlsVersion = TLS1_VERSION});
  // The fingerprint is trusted first, so only the capped TLS version is under test.
  TrustFingerprint(userFolder(), server.Fingerprint());
  auto s = initiate(server);
  expectPassedTLS(s);
}

TEST(NewClient, ReportsAnUnreachableHost) {
  auto refused = NewClient("127.0.0.1:1", "user", "secret", 800, 600);
  ASSERT_FALSE(refused);
  // Nothing listens on port 1, so the connection is refused.
  EXPECT_EQ(refused.error().Text(), "tcp connect: dial tcp 127.0.0.1:1: Connection refused");
  auto noPort = NewClient("10.0.0.5", "user", "secret", 800, 600);
  ASSERT_FALSE(noPort);
  // The SplitHostPort error passes through with only the "tcp connect" prefix added.
  EXPECT_EQ(noPort.error().Text(), "tcp connect: address 10.0.0.5: missing port in address");
}

}  // namespace
}  // namespace rdp::net
