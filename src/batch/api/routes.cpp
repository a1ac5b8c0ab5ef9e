/*
 * Binds each action name under the "/batch/" route to its handler. The handlers come from the
 * script-type, script, record, server and crontab modules.
 */
#include "batch/api/routes.h"

#include "batch/api/crontab_execution.h"
#include "batch/api/crontabs.h"
#include "batch/api/executions.h"
#include "batch/api/records.h"
#include "batch/api/script_types.h"
#include "batch/api/scripts.h"
#include "batch/api/servers.h"

namespace batch::api {

void RegisterRoutes(http::RouteTable& routes) {
  // The reference stays bound to the entry inside routes, so every assignment below lands in that
  // same map.
  http::ActionMap& batch = routes["/batch/"];
  batch["get_script_type_list"] = GetScriptTypeList;
  batch["create_script_type"] = CreateScriptType;
  batch["modify_script_type"] = ModifyScriptType;
  batch["remove_script_type"] = RemoveScriptType;
  batch["get_script_list"] = GetScriptList;
  batch["get_script_info"] = GetScriptInfo;
  batch["create_script"] = CreateScript;
  batch["modify_script"] = ModifyScript;
  batch["remove_script"] = RemoveScript;
  batch["execute_script"] = ExecuteScript;
  batch["get_script_record"] = GetScriptRecord;
  batch["get_script_exec_queue"] = GetScriptExecQueue;
  batch["get_server_list"] = GetServerList;
  batch["get_crontab_list"] = GetCrontabList;
  batch["get_crontab_info"] = GetCrontabInfo;
  batch["create_crontab"] = CreateCrontab;
  batch["modify_crontab"] = ModifyCrontab;
  batch["remove_crontab"] = RemoveCrontab;
  batch["get_crontab_record"] = GetCrontabRecord;
  batch["execute_crontab"] = ExecuteCrontab;
}

}  // namespace batch::api
