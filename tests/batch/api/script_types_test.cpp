#include "batch/api/script_types.h"

#include <thread>
#include <vector>

#include "batch_fixture.h"

namespace batch_api_test {
namespace {

using batch::api::CreateScriptType;
using batch::api::GetScriptTypeList;
using batch::api::ModifyScriptType;
using batch::api::RemoveScriptType;

using ScriptTypesTest = BatchApiTest;

TEST_F(ScriptTypesTest, ListingAnEmptyTableCreatesTheDefaultCategoryOnce) {
  Answer first = Call(GetScriptTypeList);
  EXPECT_TRUE(first.status);
  EXPECT_EQ(first.msg, "获取脚本分类成功");
  ASSERT_EQ(first.data.size(), 1u);
  EXPECT_EQ(KeysOf(first.data[0]), (std::vector<std::string>{"create_time", "type_id", "type_name"}));
  EXPECT_EQ(first.data[0]["type_name"], "默认分类");
  EXPECT_EQ(Call(GetScriptTypeList).data, first.data);
  EXPECT_EQ(BatchRows("script_type", "type_id").size(), 1u);
}

TEST_F(ScriptTypesTest, SimultaneousFirstListingsCreateOneDefault) {
  std::vector<std::thread> callers;
  for (int i = 0; i < 8; ++i) callers.emplace_back([] { EXPECT_TRUE(Call(GetScriptTypeList).status); });
  for (auto& t : callers) t.join();
  EXPECT_EQ(BatchRows("script_type", "type_id").size(), 1u);
}

TEST_F(ScriptTypesTest, RemovingEveryCategoryBringsBackAFreshDefault) {
  int64_t first = Call(GetScriptTypeList).data[0]["type_id"];
  EXPECT_TRUE(Call(RemoveScriptType, {{"type_id", std::to_string(first)}}).status);
  Answer again = Call(GetScriptTypeList);
  ASSERT_EQ(again.data.size(), 1u);
  EXPECT_EQ(again.data[0]["type_name"], "默认分类");
  EXPECT_GT(again.data[0]["type_id"].get<int64_t>(), first);
}

TEST_F(ScriptTypesTest, CreateAcceptsDuplicateNamesAndLogsNothing) {
  ExpectRefused(Call(CreateScriptType), "分类名称不能为空");
  Answer a = Call(CreateScriptType, {{"type_name", "ops"}});
  EXPECT_TRUE(a.status);
  EXPECT_EQ(a.msg, "创建分类成功");
  int64_t second = createType("ops");
  EXPECT_EQ(second, a.data.get<int64_t>() + 1);
  EXPECT_TRUE(LogContents().empty());
  auto list = Call(GetScriptTypeList).data;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["type_name"], "ops");
}

TEST_F(ScriptTypesTest, ModifyRefusalsAndRename) {
  int64_t id = createType("old");
  std::string idText = std::to_string(id);
  const Params refused[] = {{{"type_name", "x"}}, {{"type_id", idText}}, {{"type_id", "abc"}, {"type_name", "x"}},
                            {{"type_id", "0"}, {"type_name", "x"}}};
  for (const Params& p : refused) ExpectRefused(Call(ModifyScriptType, p), "参数错误");
  ExpectRefused(Call(ModifyScriptType, {{"type_id", "-5"}, {"type_name", "x"}}), "指定分类不存在");

  Answer same = Call(ModifyScriptType, {{"type_id", idText}, {"type_name", "old"}});
  EXPECT_TRUE(same.status);
  EXPECT_EQ(same.msg, "修改分类成功");
  EXPECT_TRUE(LogContents().empty());

  EXPECT_TRUE(Call(ModifyScriptType, {{"type_id", idText}, {"type_name", "new"}}).status);
  EXPECT_EQ(Call(GetScriptTypeList).data[0]["type_name"], "new");
  EXPECT_EQ(LogContents(), std::vector<std::string>{"修改脚本分类: old -> new"});
}

TEST_F(ScriptTypesTest, RemoveRefusesWhileScriptsAreFiledUnderIt) {
  int64_t id = createType("busy");
  for (int i = 0; i < 3; ++i) createScript("s" + std::to_string(i), id);
  ExpectRefused(Call(RemoveScriptType, {{"type_id", std::to_string(id)}}),
                "busy分类下还有3个脚本,请将这些脚本移走或删除后再重试");
  EXPECT_EQ(BatchRows("script_type", "type_id").size(), 1u);

  for (const char* bad : {"", "abc", "0"}) ExpectRefused(Call(RemoveScriptType, {{"type_id", bad}}), "参数错误");
  ExpectRefused(Call(RemoveScriptType, {{"type_id", "-5"}}), "指定分类不存在");

  int64_t empty = createType("empty");
  Answer removed = Call(RemoveScriptType, {{"type_id", std::to_string(empty)}});
  EXPECT_TRUE(removed.status);
  EXPECT_EQ(removed.msg, "删除分类成功");
  EXPECT_EQ(LogContents().back(), "删除脚本分类: empty");
  EXPECT_EQ(BatchRows("script_type", "type_id").size(), 1u);
}

}  // namespace
}  // namespace batch_api_test
