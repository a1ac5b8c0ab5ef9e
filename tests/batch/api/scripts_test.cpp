#include "batch/api/scripts.h"

#include "batch_fixture.h"

namespace batch_api_test {
namespace {

using batch::api::CreateScript;
using batch::api::GetScriptInfo;
using batch::api::GetScriptList;
using batch::api::ModifyScript;
using batch::api::RemoveScript;

const std::vector<std::string> kScriptKeys{"content",     "create_time", "remark",   "script_id",
                                           "script_name", "script_type", "type_id"};

class ScriptsTest : public BatchApiTest {
 protected:
  std::vector<std::string> listedNames(const Params& params) {
    Answer a = Call(GetScriptList, params);
    EXPECT_TRUE(a.status) << a.body;
    std::vector<std::string> names;
    for (const auto& row : a.data["list"]) names.push_back(row["script_name"]);
    return names;
  }
};

TEST_F(ScriptsTest, ListShapeNewestFirstWithCategories) {
  int64_t type = createType("ops");
  createScript("first", type);
  createScript("second", type);
  Answer a = Call(GetScriptList);
  EXPECT_TRUE(a.status);
  EXPECT_EQ(a.msg, "获取脚本列表成功");
  EXPECT_EQ(KeysOf(a.data), (std::vector<std::string>{"list", "page", "types"}));
  EXPECT_EQ(KeysOf(a.data["page"]), (std::vector<std::string>{"page", "total_line", "total_page", "current_page",
                                                                "page_size", "start_line", "end_line"}));
  ASSERT_EQ(a.data["list"].size(), 2u);
  EXPECT_EQ(a.data["list"][0]["script_name"], "second");
  EXPECT_EQ(KeysOf(a.data["list"][0]), kScriptKeys);
  EXPECT_EQ(a.data["types"].size(), 1u);
  EXPECT_EQ(a.data["page"]["total_line"], 2);
  EXPECT_EQ(a.data["page"]["page_size"], 10);
}

TEST_F(ScriptsTest, EmptyLibraryListsAnEmptyArrayAndNullCategories) {
  Answer a = Call(GetScriptList);
  EXPECT_TRUE(a.status);
  EXPECT_EQ(a.data["list"], core::Json::array());
  EXPECT_EQ(a.data["types"], nullptr);
  EXPECT_EQ(a.data["page"]["current_page"], 1);
}

TEST_F(ScriptsTest, SearchAndCategoryFilters) {
  int64_t ops = createType("ops");
  int64_t web = createType("web");
  createScript("disk_usage", ops);
  createScript("disk-clean", web);
  createScript("100%done", web);
  createScript("uptime", ops);
  const std::pair<Params, std::vector<std::string>> cases[] = {
      {{{"search", "disk"}}, {"disk-clean", "disk_usage"}},
      {{{"search", "d%k"}}, {"disk-clean", "disk_usage"}},    // % matches any text
      {{{"search", "k_u"}}, {"disk_usage"}},                   // _ matches one character
      {{{"search", "disk_"}}, {"disk-clean", "disk_usage"}},  // ... here "-" as well
      {{{"search", "%"}}, {"uptime", "100%done", "disk-clean", "disk_usage"}},
      {{{"type_id", std::to_string(web)}}, {"100%done", "disk-clean"}},
      {{{"type_id", "0"}}, {"uptime", "100%done", "disk-clean", "disk_usage"}},
      {{{"type_id", "-3"}}, {"uptime", "100%done", "disk-clean", "disk_usage"}},
      {{{"type_id", "abc"}}, {"uptime", "100%done", "disk-clean", "disk_usage"}},
      {{{"search", "disk"}, {"type_id", std::to_string(ops)}}, {"disk_usage"}},
      {{{"search", "' OR 1=1 --"}}, {}},
  };
  for (const auto& [params, names] : cases) EXPECT_EQ(listedNames(params), names) << formEncode(params);
}

TEST_F(ScriptsTest, PagingClampsToTheLastPage) {
  for (int i = 1; i <= 5; ++i) createScript("s" + std::to_string(i));
  EXPECT_EQ(listedNames({{"p", "2"}, {"rows", "2"}}), (std::vector<std::string>{"s3", "s2"}));
  EXPECT_EQ(listedNames({{"p", "99"}, {"rows", "2"}}), (std::vector<std::string>{"s1"}));
  EXPECT_EQ(listedNames({{"p", "abc"}, {"rows", "2"}}), (std::vector<std::string>{"s5", "s4"}));
  Answer zero = Call(GetScriptList, {{"rows", "0"}});
  EXPECT_EQ(zero.data["list"].size(), 1u);
  EXPECT_EQ(zero.data["page"]["page_size"], 1);
  EXPECT_EQ(zero.data["page"]["total_page"], 5);
  EXPECT_EQ(Call(GetScriptList, {{"rows", "-7"}}).data["list"].size(), 1u);
}

TEST_F(ScriptsTest, Info) {
  int64_t id = createScript("show");
  ExpectRefused(Call(GetScriptInfo), "script_id不能为空");
  ExpectRefused(Call(GetScriptInfo, {{"script_id", "0"}}), "指定脚本不存在");
  ExpectRefused(Call(GetScriptInfo, {{"script_id", "abc"}}), "指定脚本不存在");
  Answer a = Call(GetScriptInfo, {{"script_id", std::to_string(id)}});
  EXPECT_TRUE(a.status);
  EXPECT_EQ(a.msg, "获取脚本信息成功");
  EXPECT_EQ(KeysOf(a.data), kScriptKeys);
  EXPECT_EQ(a.data["content"], "echo ok");
  EXPECT_EQ(a.data["script_type"], "shell");
  EXPECT_EQ(a.data["remark"], "note");
}

TEST_F(ScriptsTest, CreateChecksAndLogs) {
  const Params full{{"script_name", "n"}, {"type_id", "7"}, {"content", "c"}, {"script_type", "python"}};
  for (size_t drop = 0; drop < full.size(); ++drop) {
    Params p = full;
    p.erase(p.begin() + static_cast<long>(drop));
    ExpectRefused(Call(CreateScript, p), "参数错误");
  }
  Params zero = full;
  zero[1].second = "abc";
  ExpectRefused(Call(CreateScript, zero), "分类ID不能为0");

  Answer a = Call(CreateScript, full);  // category 7 does not exist: accepted
  EXPECT_TRUE(a.status);
  EXPECT_EQ(a.msg, "创建脚本成功");
  EXPECT_EQ(a.data, 1);
  EXPECT_EQ(LogContents(), std::vector<std::string>{"创建脚本: n"});
  auto row = BatchRows("scripts", "script_id").at(0);
  EXPECT_EQ(row.at("type_id"), core::Value(int64_t{7}));
  EXPECT_EQ(row.at("remark"), core::Value(std::string()));
  EXPECT_EQ(row.at("script_type"), core::Value(std::string("python")));
}

TEST_F(ScriptsTest, ModifyKeepsNameAndTypeAndClearsAnAbsentRemark) {
  int64_t id = createScript("keep");
  std::string idText = std::to_string(id);
  const Params refused[] = {{{"type_id", "1"}, {"content", "x"}},
                            {{"script_id", idText}, {"content", "x"}},
                            {{"script_id", idText}, {"type_id", "1"}},
                            {{"script_id", "abc"}, {"type_id", "1"}, {"content", "x"}},
                            {{"script_id", idText}, {"type_id", "0"}, {"content", "x"}}};
  for (const Params& p : refused) ExpectRefused(Call(ModifyScript, p), "参数错误");
  ExpectRefused(Call(ModifyScript, {{"script_id", "999"}, {"type_id", "1"}, {"content", "x"}}), "指定脚本不存在");

  Answer a = Call(ModifyScript, {{"script_id", idText},
                                 {"type_id", "4"},
                                 {"content", "uptime"},
                                 {"script_name", "renamed"},
                                 {"script_type", "bat"}});
  EXPECT_TRUE(a.status);
  EXPECT_EQ(a.msg, "修改脚本成功");
  auto row = BatchRows("scripts", "script_id").at(0);
  EXPECT_EQ(row.at("script_name"), core::Value(std::string("keep")));
  EXPECT_EQ(row.at("script_type"), core::Value(std::string("shell")));
  EXPECT_EQ(row.at("content"), core::Value(std::string("uptime")));
  EXPECT_EQ(row.at("type_id"), core::Value(int64_t{4}));
  EXPECT_EQ(row.at("remark"), core::Value(std::string()));
  EXPECT_EQ(LogContents().back(), "修改脚本: keep");
}

TEST_F(ScriptsTest, Remove) {
  int64_t id = createScript("gone");
  ExpectRefused(Call(RemoveScript), "script_id不能为空");
  ExpectRefused(Call(RemoveScript, {{"script_id", "abc"}}), "参数错误");
  ExpectRefused(Call(RemoveScript, {{"script_id", "999"}}), "指定脚本不存在");
  Answer a = Call(RemoveScript, {{"script_id", std::to_string(id)}});
  EXPECT_TRUE(a.status);
  EXPECT_EQ(a.msg, "删除脚本成功");
  EXPECT_TRUE(BatchRows("scripts", "script_id").empty());
  EXPECT_EQ(LogContents().back(), "删除脚本: gone");
}

}  // namespace
}  // namespace batch_api_test
