/*
 * Gives each test a fresh user folder holding the service's databases and a host fixture built on
 * that folder's path. Its helpers create a category, a script or a task by calling the real
 * actions through Call. Each helper expects success and returns the new id from the answer's data,
 * or 0 when data is not a number, so a failed creation is reported once and later steps see id 0.
 */
#pragma once
// A user folder with the service's databases and a host application's data.db
// and config.json, plus shortcuts that create categories, scripts and tasks
// through the actions themselves.

#include <gtest/gtest.h>

#include <string>

#include "api_call.h"
#include "batch/api/crontabs.h"
#include "batch/api/script_types.h"
#include "batch/api/scripts.h"
#include "support/host_fixture.h"
#include "support/user_folder.h"

namespace batch_api_test {

class BatchApiTest : public testing::Test {
 protected:
  int64_t createType(const std::string& name) {
    Answer a = Call(batch::api::CreateScriptType, {{"type_name", name}});
    EXPECT_TRUE(a.status) << a.body;
    return a.data.is_number() ? a.data.get<int64_t>() : 0;
  }

  int64_t createScript(const std::string& name, int64_t type = 1, const std::string& content = "echo ok") {
    Answer a = Call(batch::api::CreateScript, {{"script_name", name},
                                               {"type_id", std::to_string(type)},
                                               {"content", content},
                                               {"script_type", "shell"},
                                               {"remark", "note"}});
    EXPECT_TRUE(a.status) << a.body;
    return a.data.is_number() ? a.data.get<int64_t>() : 0;
  }

  // Every task is made as a daily cycle task. groupIds defaults to empty, which leaves the server
  // ids as the only targets.
  int64_t createTask(const std::string& name, int64_t scriptId, const std::string& sshIds,
                     const std::string& groupIds = "") {
    Answer a = Call(batch::api::CreateCrontab, {{"task_name", name},
                                                {"script_id", std::to_string(scriptId)},
                                                {"task_type", "cycle"},
                                                {"cycle", "DAY"},
                                                {"ssh_id_list", sshIds},
                                                {"ssh_type_id_list", groupIds}});
    EXPECT_TRUE(a.status) << a.body;
    return a.data.is_number() ? a.data.get<int64_t>() : 0;
  }

  testing_support::UserFolder folder_;
  // Declared after folder_, so the folder is built first and its path is ready for the host
  // fixture.
  testing_support::HostFixture host_{folder_.path()};
};

}  // namespace batch_api_test
