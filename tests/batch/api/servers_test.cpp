#include "batch/api/servers.h"

#include "batch_fixture.h"
#include "core/files.h"

namespace batch_api_test {
namespace {

using batch::api::GetServerList;
using testing_support::Enciphered;

using ServersTest = BatchApiTest;

// group name -> listed server ids, in answer order
std::vector<std::pair<std::string, std::vector<int64_t>>> grouping(const Answer& a) {
  std::vector<std::pair<std::string, std::vector<int64_t>>> out;
  for (const auto& group : a.data) {
    std::vector<int64_t> ids;
    for (const auto& server : group["list"]) ids.push_back(server["ssh_id"]);
    out.emplace_back(group["group_name"], ids);
  }
  return out;
}

TEST_F(ServersTest, OnlyTheDefaultGroupWhenThereAreNoGroups) {
  host_.AddServer({.ssh_id = 1});
  host_.AddServer({.ssh_id = 2, .group_id = 9});  // a group that does not exist
  Answer a = Call(GetServerList);
  EXPECT_TRUE(a.status);
  EXPECT_EQ(a.msg, "获取服务器列表成功");
  EXPECT_EQ(grouping(a), (decltype(grouping(a)){{"默认分组", {1}}}));
  EXPECT_EQ(KeysOf(a.data[0]), (std::vector<std::string>{"group_id", "group_name", "list"}));
  EXPECT_EQ(a.data[0]["group_id"], 0);
}

TEST_F(ServersTest, GroupsInDatabaseOrderServersBySortDescending) {
  int64_t b = host_.AddGroup("b", 20);
  int64_t a = host_.AddGroup("a", 10);
  host_.AddGroup("zero", 0);  // a second group with id 0: it lists the ungrouped servers again
  host_.AddGroup("idle", 30);
  host_.AddServer({.ssh_id = 1, .group_id = a, .sort = 1});
  host_.AddServer({.ssh_id = 2, .group_id = a, .sort = 5});
  host_.AddServer({.ssh_id = 3, .group_id = b, .sort = 0});
  host_.AddServer({.ssh_id = 4, .sort = 2});
  host_.AddServer({.ssh_id = 5, .group_id = a, .sort = 9, .os_type = "linux"});
  host_.AddServer({.ssh_id = 6, .group_id = b, .sort = 9, .os_type = "Windows"});
  Answer answer = Call(GetServerList);
  // ssh_group's own order is by its integer key.
  EXPECT_EQ(grouping(answer), (decltype(grouping(answer)){
                                  {"默认分组", {4}}, {"zero", {4}}, {"a", {2, 1}}, {"b", {3}}, {"idle", {}}}));
}

TEST_F(ServersTest, ServersCarryTheirFieldsAsStored) {
  host_.AddServer({.ssh_id = 1, .host = Enciphered("10.0.0.1"), .password = "secret", .title = "db"});
  Answer a = Call(GetServerList);
  const auto& server = a.data[0]["list"][0];
  EXPECT_EQ(KeysOf(server), (std::vector<std::string>{"group_id", "host", "ssh_id", "title"}));
  EXPECT_EQ(server["host"], host_.Encipher("10.0.0.1"));
  EXPECT_EQ(server["title"], "db");
}

TEST_F(ServersTest, UnreadableHostDatabase) {
  ASSERT_EQ(std::remove(host_.dataDb().c_str()), 0);
  testing::internal::CaptureStdout();
  ExpectRefused(Call(GetServerList), "获取服务器列表失败", core::Json::array());
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(core::WriteFile(host_.dataDb(), std::string(2048, 'z')).has_value());
  ExpectRefused(Call(GetServerList), "获取服务器列表失败", core::Json::array());
}

TEST_F(ServersTest, MissingServerTable) {
  RunSql("data", "DROP TABLE ssh_info");
  ExpectRefused(Call(GetServerList), "获取服务器列表失败", core::Json::array());
}

}  // namespace
}  // namespace batch_api_test
