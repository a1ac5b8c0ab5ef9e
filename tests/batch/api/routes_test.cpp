/*
 * Checks that RegisterRoutes adds a single prefix, /batch/, holding twenty named actions, each
 * with a non-empty handler. The expected names are in alphabetical order, so the check relies on
 * the table yielding them in that order.
 */
#include "batch/api/routes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BatchRoutes, TwentyActionsUnderBatch) {
  http::RouteTable routes;
  batch::api::RegisterRoutes(routes);
  ASSERT_EQ(routes.size(), 1u);
  std::vector<std::string> actions;
  for (const auto& [name, handler] : routes.at("/batch/")) {
    actions.push_back(name);
    EXPECT_TRUE(static_cast<bool>(handler)) << name;
  }
  EXPECT_EQ(actions, (std::vector<std::string>{
                         "create_crontab", "create_script", "create_script_type", "execute_crontab", "execute_script",
                         "get_crontab_info", "get_crontab_list", "get_crontab_record", "get_script_exec_queue",
                         "get_script_info", "get_script_list", "get_script_record", "get_script_type_list",
                         "get_server_list", "modify_crontab", "modify_script", "modify_script_type", "remove_crontab",
                         "remove_script", "remove_script_type"}));
}

}  // namespace
