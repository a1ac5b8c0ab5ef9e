/*
 * Checks net::SplitHostPort on a table of addresses. An IPv6 host must be in brackets and is
 * returned without them, and each error text begins with "address", the input and a colon.
 */
#include "rdp/client/net/address.h"

#include <gtest/gtest.h>

namespace rdp::net {
namespace {

TEST(SplitHostPort, Table) {
  struct Case {
    const char* address;
    const char* host;  // null: fails with `error`
    const char* port;
    const char* error;
  };
  // An empty port counts as missing, and an unbracketed IPv6 address has too many colons.
  const Case cases[] = {
      {"10.0.0.5:3389", "10.0.0.5", "3389", nullptr},
      {"rdp.example:3390", "rdp.example", "3390", nullptr},
      {"[::1]:3389", "::1", "3389", nullptr},
      {"10.0.0.5", nullptr, nullptr, "address 10.0.0.5: missing port in address"},
      {"10.0.0.5:", nullptr, nullptr, "address 10.0.0.5:: missing port in address"},
      {"::1:3389", nullptr, nullptr, "address ::1:3389: too many colons in address"},
      {"[::1:3389", nullptr, nullptr, "address [::1:3389: missing ']' in address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    auto got = SplitHostPort(c.address);
    if (c.host != nullptr) {
      ASSERT_TRUE(got) << got.error().Text();
      EXPECT_EQ(got->host, c.host);
      EXPECT_EQ(got->port, c.port);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().Text(), c.error);
    }
  }
}

}  // namespace
}  // namespace rdp::net
