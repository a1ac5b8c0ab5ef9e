/*
 * Handles the "/config/set_user_env" action. It rejects an empty or nonexistent `user_path`,
 * stores that path and `os_type` in the process settings, then writes the pid and port run files
 * into the folder.
 */
#include "config/set_user_env.h"

#include "config/user_env.h"
#include "core/files.h"
#include "core/settings.h"
#include "http/respond.h"

namespace config {

void SetUserEnv(http::Exchange& ex) {
  std::string userPath = ex.request().FormValue("user_path");
  if (userPath.empty()) return http::ReturnJson(ex, false, "路径不能为空");
  if (!core::FileExists(userPath)) return http::ReturnJson(ex, false, "路径不存在");
  core::settings::SetUserPath(userPath);
  core::settings::SetOsType(ex.request().FormValue("os_type"));
  WritePidFile(userPath);
  WritePortFile(userPath, core::settings::ListenPort());
  http::ReturnJson(ex, true, "设置成功");
}

void RegisterRoutes(http::RouteTable& routes) { routes["/config/"]["set_user_env"] = SetUserEnv; }

}  // namespace config
