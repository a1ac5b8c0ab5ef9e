/*
 * Builds the server picker from the host application's data database: every ssh_group row, plus
 * the Linux rows of ssh_info ordered by sort, descending. Servers are placed into groups by
 * comparing group_id as integers, behind a first group of id 0. Each group walks the whole server
 * list, so the work grows as groups times servers.
 */
#include "batch/api/servers.h"

#include "batch/api/open_table.h"
#include "batch/api/row_fields.h"
#include "http/respond.h"

namespace batch::api {
namespace {

// Servers whose group id is 0 (or missing) belong to the default group.
core::Json groupOf(const core::Value& id, const core::Value& name, const core::Rows& servers) {
  core::Json list = core::Json::array();
  for (const core::Row& server : servers) {
    // A server whose group_id matches neither 0 nor any group row appears in no group.
    if (IntOf(server, "group_id") == core::AsInt(id)) list.push_back(core::ToJson(server));
  }
  core::Json group = core::Json::object();
  group["group_id"] = core::ToJson(id);
  group["group_name"] = core::ToJson(name);
  group["list"] = std::move(list);
  return group;
}

}  // namespace

void GetServerList(http::Exchange& ex) {
  constexpr const char* kFailed = "获取服务器列表失败";
  auto db = OpenTable("ssh_group", "data");
  if (!db) return http::ReturnJson(ex, false, kFailed, core::Json::array());
  auto groups = (*db)->Select();
  if (!groups) return http::ReturnJson(ex, false, kFailed, core::Json::array());
  // Table switches the same handle from ssh_group to ssh_info; the group rows have already been
  // read.
  auto servers = (*db)->Table("ssh_info")
                     .Field("ssh_id", "host", "title", "group_id")
                     .Where("os_type = ?", "Linux")
                     .Order("sort", "DESC")
                     .Select();
  if (!servers) return http::ReturnJson(ex, false, kFailed, core::Json::array());

  core::Json data = core::Json::array();
  data.push_back(groupOf(int64_t{0}, std::string("默认分组"), *servers));
  for (const core::Row& group : *groups) {
    data.push_back(groupOf(ValueOf(group, "group_id"), ValueOf(group, "group_name"), *servers));
  }
  http::ReturnJson(ex, true, "获取服务器列表成功", data);
}

}  // namespace batch::api
