#include <gtest/gtest.h>

#include "core/value.h"
#include "http/respond.h"

TEST(Envelope, ExactBytes) {
  EXPECT_EQ(http::EnvelopeText(false, "参数错误", nullptr, ""),
            R"({"data":null,"error_msg":"","msg":"参数错误","status":false})");
  core::Row row = {{"z", int64_t{1}}, {"a", std::string("<b>&")}, {"m", core::Null{}}, {"d", 1.5}, {"t", true}};
  EXPECT_EQ(http::EnvelopeText(true, "ok", core::ToJson(row), "e"),
            R"({"data":{"a":"\u003cb\u003e\u0026","d":1.5,"m":null,"t":true,"z":1},"error_msg":"e","msg":"ok","status":true})");
}

TEST(Envelope, RecordsKeepFieldOrderAndTextIsMadeSafe) {
  core::Json record = core::Json::object();
  record["status"] = false;
  record["code"] = 500;
  record["msg"] = "x\xe2\x80\xa8y";     // U+2028
  record["error_msg"] = "bad\xff\xfe";  // invalid UTF-8
  EXPECT_EQ(core::DumpJson(record), "{\"status\":false,\"code\":500,\"msg\":\"x\\u2028y\",\"error_msg\":\"bad\xef\xbf\xbd\xef\xbf\xbd\"}");
}
