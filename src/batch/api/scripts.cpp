/*
 * Implements the script-library actions on the batch database's scripts table. Listing combines an
 * optional name search and a category filter into a Condition, pages it newest first, and attaches
 * the full category list from script_type. Create, modify and remove validate the form fields,
 * touch one row, and log an entry naming the script. Modify and remove read the stored row first,
 * both to report a missing script and to take its name for the log.
 */
#include "batch/api/scripts.h"

#include <fmt/format.h>

#include "batch/api/form.h"
#include "batch/api/open_table.h"
#include "batch/api/paged_list.h"
#include "batch/api/row_fields.h"
#include "core/clock.h"
#include "http/respond.h"
#include "store/op_log.h"

namespace batch::api {

void GetScriptList(http::Exchange& ex) {
  constexpr const char* kFailed = "获取脚本列表失败";
  Condition where;
  // The search matches the text anywhere in script_name: for "backup" the bound value is
  // "%backup%".
  if (std::string search = Text(ex, "search"); !search.empty()) where.Add("script_name like ?", Containing(search));
  // Type ids of 0 or below add no filter, so every category is listed.
  if (int64_t type = Int(ex, "type_id"); type > 0) where.Add("type_id = ?", type);
  auto db = OpenTable("scripts", "batch");
  if (!db) return http::ReturnJson(ex, false, kFailed, core::Json::array());
  auto paged = SelectPage(**db, where, "script_id", ReadPageParams(ex));
  if (!paged) return http::ReturnJson(ex, false, kFailed, core::Json::array());
  auto types = (*db)->Table("script_type").Order("type_id", "ASC").Select();
  // Unlike the other lists, an empty page here is an empty array rather than null, while the
  // category list below goes through RowsOrNull.
  core::Json data = PagedJson(core::ToJson(paged->rows), paged->page);
  // A failed category read does not fail the action; "types" is then null.
  data["types"] = types ? RowsOrNull(*types) : core::Json(nullptr);
  http::ReturnJson(ex, true, "获取脚本列表成功", data);
}

void GetScriptInfo(http::Exchange& ex) {
  if (Text(ex, "script_id").empty()) return http::ReturnJson(ex, false, "script_id不能为空");
  auto db = OpenTable("scripts", "batch");
  if (!db) return http::ReturnJson(ex, false, "指定脚本不存在");
  // Only an empty script_id is refused earlier; any other text is looked up as the integer Int
  // reads from it.
  auto script = (*db)->Where("script_id = ?", Int(ex, "script_id")).Find();
  if (!script) return http::ReturnJson(ex, false, "指定脚本不存在");
  http::ReturnJson(ex, true, "获取脚本信息成功", core::ToJson(*script));
}

void CreateScript(http::Exchange& ex) {
  std::string name = Text(ex, "script_name");
  std::string content = Text(ex, "content");
  std::string kind = Text(ex, "script_type");
  // type_id is checked as text first, so a missing field and an explicit 0 get different messages:
  // "参数错误" versus "分类ID不能为0".
  if (name.empty() || Text(ex, "type_id").empty() || content.empty() || kind.empty()) {
    return http::ReturnJson(ex, false, "参数错误");
  }
  int64_t type = Int(ex, "type_id");
  if (type == 0) return http::ReturnJson(ex, false, "分类ID不能为0");
  auto db = OpenTable("scripts", "batch");
  if (!db) return http::ReturnJson(ex, false, "创建脚本失败");
  auto id = (*db)->Insert(core::Row{{"type_id", type},
                                    {"script_name", name},
                                    {"content", content},
                                    {"script_type", kind},
                                    {"remark", Text(ex, "remark")},
                                    {"create_time", core::Time()}});
  if (!id) return http::ReturnJson(ex, false, "创建脚本失败");
  store::WriteLog(store::kBatchLogType, fmt::format("创建脚本: {}", name));
  http::ReturnJson(ex, true, "创建脚本成功", *id);
}

void ModifyScript(http::Exchange& ex) {
  int64_t id = Int(ex, "script_id");
  int64_t type = Int(ex, "type_id");
  std::string content = Text(ex, "content");
  if (Text(ex, "script_id").empty() || Text(ex, "type_id").empty() || content.empty() || id == 0 || type == 0) {
    return http::ReturnJson(ex, false, "参数错误");
  }
  auto db = OpenTable("scripts", "batch");
  if (!db) return http::ReturnJson(ex, false, "指定脚本不存在");
  auto stored = (*db)->Where("script_id = ?", id).Find();
  if (!stored) return http::ReturnJson(ex, false, "指定脚本不存在");
  (void)(*db)->Where("script_id = ?", id).Update(core::Row{{"type_id", type}, {"content", content}, {"remark", Text(ex, "remark")}});
  // The update changes only type_id, content and remark and keeps script_name, so the log takes
  // the name from the row read before the update.
  store::WriteLog(store::kBatchLogType, fmt::format("修改脚本: {}", TextOf(*stored, "script_name")));
  http::ReturnJson(ex, true, "修改脚本成功");
}

void RemoveScript(http::Exchange& ex) {
  if (Text(ex, "script_id").empty()) return http::ReturnJson(ex, false, "script_id不能为空");
  int64_t id = Int(ex, "script_id");
  if (id == 0) return http::ReturnJson(ex, false, "参数错误");
  auto db = OpenTable("scripts", "batch");
  if (!db) return http::ReturnJson(ex, false, "指定脚本不存在");
  auto stored = (*db)->Where("script_id = ?", id).Find();
  if (!stored) return http::ReturnJson(ex, false, "指定脚本不存在");
  (void)(*db)->Where("script_id = ?", id).Delete();
  store::WriteLog(store::kBatchLogType, fmt::format("删除脚本: {}", TextOf(*stored, "script_name")));
  http::ReturnJson(ex, true, "删除脚本成功");
}

}  // namespace batch::api
