/*
 * Handles the script-category actions on the batch database's script_type table, and writes to the
 * operation log on rename and delete. Listing creates a default category inside a transaction when
 * the table is empty, then selects again. Removal first counts the rows in scripts that reference
 * the category and refuses while any remain.
 */
#include "batch/api/script_types.h"

#include <fmt/format.h>

#include "batch/api/form.h"
#include "batch/api/open_table.h"
#include "batch/api/row_fields.h"
#include "core/clock.h"
#include "http/respond.h"
#include "store/op_log.h"
#include "store/transaction.h"

namespace batch::api {
namespace {

constexpr const char* kDefaultTypeName = "默认分类";

// Looking and inserting in one unit, so that concurrent first listings create
// the default category once.
core::Status ensureDefaultType(store::Sqlite& db) {
  return db.Transact([](store::Transaction& tx) -> core::Status {
    core::Rows counted = TRY(tx.Query("SELECT COUNT(*) FROM script_type"));
    // An empty result and a count of 0 both lead to the insert. A positive count means a row
    // already exists, possibly created by a concurrent caller.
    if (!counted.empty() && IntOf(counted.front(), "COUNT(*)") > 0) return core::Ok();
    TRY(tx.Insert("script_type", core::Row{{"type_name", kDefaultTypeName}, {"create_time", core::Time()}}));
    return core::Ok();
  });
}

}  // namespace

void GetScriptTypeList(http::Exchange& ex) {
  constexpr const char* kFailed = "获取脚本分类失败";
  auto db = OpenTable("script_type", "batch");
  if (!db) return http::ReturnJson(ex, false, kFailed, core::Json::array());
  auto rows = (*db)->Order("type_id", "ASC").Select();
  if (!rows) return http::ReturnJson(ex, false, kFailed, core::Json::array());
  core::Json data = core::ToJson(*rows);
  if (rows->empty()) {
    if (!ensureDefaultType(**db)) return http::ReturnJson(ex, false, kFailed, core::Json::array());
    auto again = (*db)->Select();
    // When the reselect after a successful insert fails, the action still answers success, with
    // null data.
    data = again ? core::ToJson(*again) : core::Json(nullptr);
  }
  http::ReturnJson(ex, true, "获取脚本分类成功", data);
}

void CreateScriptType(http::Exchange& ex) {
  std::string name = Text(ex, "type_name");
  if (name.empty()) return http::ReturnJson(ex, false, "分类名称不能为空");
  auto db = OpenTable("script_type", "batch");
  if (!db) return http::ReturnJson(ex, false, "创建分类失败");
  auto id = (*db)->Insert(core::Row{{"type_name", name}, {"create_time", core::Time()}});
  if (!id) return http::ReturnJson(ex, false, "创建分类失败");
  http::ReturnJson(ex, true, "创建分类成功", *id);
}

void ModifyScriptType(http::Exchange& ex) {
  std::string idText = Text(ex, "type_id");
  std::string name = Text(ex, "type_name");
  int64_t id = Int(ex, "type_id");
  // An absent type_id and one that reads as 0 are both refused, so id 0 is never updated.
  if (idText.empty() || name.empty() || id == 0) return http::ReturnJson(ex, false, "参数错误");
  auto db = OpenTable("script_type", "batch");
  if (!db) return http::ReturnJson(ex, false, "指定分类不存在");
  auto stored = (*db)->Where("type_id = ?", id).Find();
  if (!stored) return http::ReturnJson(ex, false, "指定分类不存在");
  (void)(*db)->Where("type_id = ?", id).SetValue("type_name", name);
  // The comparison uses the name read before the update, so renaming a category to its current
  // name writes no log line.
  std::string oldName = TextOf(*stored, "type_name");
  if (oldName != name) store::WriteLog(store::kBatchLogType, fmt::format("修改脚本分类: {} -> {}", oldName, name));
  http::ReturnJson(ex, true, "修改分类成功");
}

void RemoveScriptType(http::Exchange& ex) {
  int64_t id = Int(ex, "type_id");
  if (Text(ex, "type_id").empty() || id == 0) return http::ReturnJson(ex, false, "参数错误");
  auto db = OpenTable("script_type", "batch");
  if (!db) return http::ReturnJson(ex, false, "指定分类不存在");
  auto stored = (*db)->Where("type_id = ?", id).Find();
  if (!stored) return http::ReturnJson(ex, false, "指定分类不存在");
  std::string name = TextOf(*stored, "type_name");
  // Table moves the handle to scripts, and value_or(0) treats a failed count as no scripts. The
  // delete below points the handle back at script_type for that reason.
  int64_t scripts = (*db)->Table("scripts").Where("type_id = ?", id).Count().value_or(0);
  if (scripts > 0) {
    return http::ReturnJson(ex, false,
                            fmt::format("{}分类下还有{}个脚本,请将这些脚本移走或删除后再重试", name, scripts));
  }
  (void)(*db)->Table("script_type").Where("type_id = ?", id).Delete();
  store::WriteLog(store::kBatchLogType, fmt::format("删除脚本分类: {}", name));
  http::ReturnJson(ex, true, "删除分类成功");
}

}  // namespace batch::api
