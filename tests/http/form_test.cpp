/*
 * Tests form reading on hand-built Requests. ParseQuery decodes + and percent escapes, drops pairs
 * with a bad escape or a semicolon, skips empty pieces, and keeps a key without '=' with an empty
 * value. FormValue returns the first value. For a POST it reads a urlencoded or multipart body
 * before the query and ignores file parts. It falls back to the query for a GET body, a broken
 * multipart body, or one without a boundary.
 */
#include "http/form.h"

#include <gtest/gtest.h>

#include "http/exchange.h"

namespace {

// Builds a POST with one Content-Type header, leaving the body unparsed until a value is asked
// for.
http::Request post(std::string contentType, std::string body, std::string query = "") {
  http::Request r;
  r.method = "POST";
  r.path = "/batch/x";
  r.rawQuery = std::move(query);
  r.headers = {{"Content-Type", std::move(contentType)}};
  r.body = std::move(body);
  return r;
}

TEST(Form, QueryDecodingAndFirstValueWins) {
  // Of the seven pieces, bad=%zz, semi=1;2 and the empty one are dropped. That leaves a=1, b, a=2
  // and c, in order.
  auto fields = http::ParseQuery("a=1&b=x+y%21&a=2&bad=%zz&semi=1;2&&c");
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"a", "1"}));
  EXPECT_EQ(fields[1].second, "x y!");
  EXPECT_EQ(fields[3], (std::pair<std::string, std::string>{"c", ""}));
  http::Request r;
  r.method = "GET";
  r.rawQuery = "a=1&a=2";
  EXPECT_EQ(r.FormValue("a"), "1");
  EXPECT_EQ(r.FormValue("missing"), "");
}

TEST(Form, BodyWinsOverQueryForFormMethods) {
  // "name" is in both the body and the query, and the body wins. "other" is only in the query and
  // is still found. QueryValue reads the query alone.
  auto r = post("application/x-www-form-urlencoded", "name=body", "name=query&other=q");
  EXPECT_EQ(r.FormValue("name"), "body");
  EXPECT_EQ(r.FormValue("other"), "q");
  EXPECT_EQ(r.QueryValue("name"), "query");
  r.method = "GET";  // a GET body is not a form
  EXPECT_EQ(r.FormValue("name"), "query");
}

TEST(Form, Multipart) {
  std::string body =
      "--XyZ\r\nContent-Disposition: form-data; name=\"user_path\"\r\n\r\n/tmp/a b\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f.txt\"\r\n"
      "Content-Type: text/plain\r\n\r\nignored\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"content\"\r\n\r\nline1\r\nline2\r\n--XyZ--\r\n";
  auto r = post("multipart/form-data; boundary=XyZ", body, "content=query");
  EXPECT_EQ(r.FormValue("user_path"), "/tmp/a b");
  // Line breaks inside a part are kept. Only the CRLF before the next boundary is removed.
  EXPECT_EQ(r.FormValue("content"), "line1\r\nline2");
  EXPECT_EQ(r.FormValue("file"), "");
  // A broken body leaves the query values.
  auto broken = post("multipart/form-data; boundary=XyZ", "--XyZ\r\nno headers end", "content=query");
  EXPECT_EQ(broken.FormValue("content"), "query");
  auto noBoundary = post("multipart/form-data", body, "content=query");
  EXPECT_EQ(noBoundary.FormValue("content"), "query");
}

}  // namespace
