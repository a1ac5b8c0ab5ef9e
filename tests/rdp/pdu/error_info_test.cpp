/*
 * Checks the error info table. errorInfoMap.Lookup returns an optional name that is empty for
 * codes not in the table. DescribeErrorInfo falls back to "unknown code: " followed by the code in
 * decimal. The cases probe codes on both sides of gaps between named runs.
 */
#include "rdp/pdu/error_info.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rdp::pdu::DescribeErrorInfo;
using rdp::pdu::errorInfoMap;

TEST(ErrorInfo, Lookup) {
  struct Case {
    uint32_t code;
    std::string text;  // empty: not in the table
  };
  // 0x0008, 0x0401, 0x1110, 0x1127 and 0x1196 sit just outside named runs, and 0xFFFFFFFF checks
  // the top of the range.
  const std::vector<Case> cases = {
      {0x0000, "ERRINFO_NONE"},
      {0x0007, "ERRINFO_SERVER_DENIED_CONNECTION"},
      {0x0008, ""},
      {0x001A, "ERRINFO_SERVER_REBOOT"},
      {0x010A, "ERRINFO_LICENSE_NO_REMOTE_CONNECTIONS"},
      {0x0401, ""},
      {0x0412, "ERRINFO_CB_SESSION_ONLINE_VM_SESSMON_FAILED"},
      {0x10C9, "ERRINFO_UNKNOWNPDUTYPE2"},
      {0x10E3, "ERRINFO_BADSUPRESSOUTPUTPDU"},
      {0x10F8, "ERRINFO_GDIPLUSPDUBADLENGTH"},
      {0x1110, ""},
      {0x1111, "ERRINFO_SECURITYDATATOOSHORT2"},
      {0x1112, "ERRINFO_SECURITYDATATOOSHORT3"},
      {0x1126, "ERRINFO_SECURITYDATATOOSHORT23"},
      {0x1127, ""},
      {0x1136, "ERRINFO_INVALIDMONITORCOUNT"},
      {0x1195, "ERRINFO_DECRYPTFAILED2"},
      {0x1196, ""},
      {0xFFFFFFFF, ""},
  };
  for (const auto& c : cases) {
    auto text = errorInfoMap.Lookup(c.code);
    EXPECT_EQ(text.has_value(), !c.text.empty()) << c.code;
    if (text) {
      EXPECT_EQ(*text, c.text) << c.code;
    }
  }
  EXPECT_EQ(errorInfoMap.Size(), 120u);
}

TEST(ErrorInfo, Describe) {
  // 8 is not in the table, so it is written in decimal after the prefix.
  EXPECT_EQ(DescribeErrorInfo(8), "unknown code: 8");
  EXPECT_EQ(DescribeErrorInfo(0x1112), "ERRINFO_SECURITYDATATOOSHORT3");
}

}  // namespace
