#pragma once
// Calling an action's handler directly with a hand-built request, and reading
// its envelope. Also the small readers the batch action tests share.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/value.h"
#include "http/exchange.h"
#include "store/database.h"

namespace batch_api_test {

using Params = std::vector<std::pair<std::string, std::string>>;

struct Answer {
  bool status = false;
  std::string msg;
  core::Json data;
  std::string error_msg;
  std::string body;
};

inline std::string formEncode(const Params& params) {
  std::string out;
  for (const auto& [name, value] : params) {
    if (!out.empty()) out += '&';
    out += name + '=';
    for (unsigned char c : value) out += fmt::format("%{:02X}", c);
  }
  return out;
}

// Posts `params` as a url-encoded form and checks the envelope's outer shape.
inline Answer Call(const http::Handler& handler, const Params& params = {}) {
  http::Request request;
  request.method = "POST";
  request.path = "/batch/action";
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = formEncode(params);
  http::Exchange ex(request, nullptr);
  handler(ex);
  const http::Response& res = ex.response();
  EXPECT_EQ(res.status, 200);
  Answer a;
  a.body = res.body;
  core::Json j = core::Json::parse(res.body, nullptr, false);
  EXPECT_TRUE(j.is_object()) << res.body;
  if (!j.is_object()) return a;
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"data", "error_msg", "msg", "status"})) << res.body;
  a.status = j.value("status", false);
  a.msg = j.value("msg", "");
  a.data = j["data"];
  a.error_msg = j.value("error_msg", "");
  return a;
}

// An expected refusal: status false, the message, null data.
inline void ExpectRefused(const Answer& a, const std::string& msg, const core::Json& data = nullptr) {
  EXPECT_FALSE(a.status) << a.body;
  EXPECT_EQ(a.msg, msg) << a.body;
  EXPECT_EQ(a.data, data) << a.body;
}

inline std::vector<std::string> KeysOf(const core::Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Rows of a table of the batch database, in id order.
inline core::Rows BatchRows(const std::string& table, const std::string& order) {
  auto db = store::M(table, "batch");
  if (db == nullptr) return {};
  return db->Order(order, "ASC").Select().value_or(core::Rows{});
}

inline std::vector<std::string> LogContents() {
  std::vector<std::string> out;
  auto db = store::M("logs", "logs");
  if (db == nullptr) return out;
  for (const core::Row& r : db->Order("log_id", "ASC").Select().value_or(core::Rows{})) {
    out.push_back(core::AsText(r.at("log_content")));
  }
  return out;
}

inline void RunSql(const std::string& database, const std::string& sql) {
  auto db = store::M("x", database);
  ASSERT_NE(db, nullptr);
  auto done = db->Exec(sql);
  ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().Text();
}

}  // namespace batch_api_test
