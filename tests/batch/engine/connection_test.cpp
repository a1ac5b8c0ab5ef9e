#include "batch/engine/connection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "batch/engine/server_row.h"
#include "core/files.h"
#include "engine_test_env.h"
#include "store/database.h"
#include "support/host_fixture.h"
#include "support/scripted_listener.h"

namespace batch::engine {
namespace {

using testing::HasSubstr;
using testing::StartsWith;
using testing_support::Enciphered;
using testing_support::HostFixture;
using testing_support::HostServer;
using testing_support::ScriptedListener;
using testing_support::SharedSshd;
using testing_support::SshdPeer;

class ConnectionTest : public testing::Test {
 protected:
  void SetUp() override { REQUIRE_PEERS(); }

  HostServer sharedServer() const {
    HostServer s;
    s.port = SharedSshd().port();
    s.username = Enciphered(SshdPeer::User());
    s.password = Enciphered(SshdPeer::Password());
    return s;
  }
  std::string portFile() const { return folder_.path() + "/run/socks5_port.pl"; }

  // GetSSHConnection for `id`, with what it printed.
  std::pair<std::unique_ptr<SSHClient>, std::string> connect(int64_t id) {
    testing::internal::CaptureStdout();
    auto client = GetSSHConnection(id);
    return {std::move(client), testing::internal::GetCapturedStdout()};
  }

  engine_test::UserFolder folder_;
  HostFixture host_{folder_.path()};
};

TEST_F(ConnectionTest, EncipheredCredentialsConnectDirectlyEvenWithAPortFile) {
  host_.WriteProxyPort("1");
  auto [client, printed] = connect(host_.AddServer(sharedServer()));
  ASSERT_NE(client, nullptr) << printed;
  EXPECT_EQ(printed, "");
  auto result = client->RunCommand("id -un");
  EXPECT_EQ(result.output, SshdPeer::User() + "\n");
}

TEST_F(ConnectionTest, PlainFieldsAreUsedAsTheyAre) {
  HostServer s = sharedServer();
  s.username = SshdPeer::User();
  s.private_key = SharedSshd().Ed25519Key();
  s.password = "";
  auto [client, printed] = connect(host_.AddServer(s));
  ASSERT_NE(client, nullptr) << printed;
}

TEST_F(ConnectionTest, ProxyServerGoesThroughThePortFile) {
  ASSERT_TRUE(engine_test::SharedSocks().ok());
  host_.WriteProxyPort(std::to_string(engine_test::SharedSocks().port()));
  HostServer s = sharedServer();
  s.proxy_id = 1;
  s.private_key = Enciphered(SharedSshd().RsaPemKey());
  auto [client, printed] = connect(host_.AddServer(s));
  ASSERT_NE(client, nullptr) << printed;
  EXPECT_EQ(client->RunCommand("echo proxied").output, "proxied\n");
}

TEST_F(ConnectionTest, MissingPortFileIsCreatedAndPort10808Tried) {
  ScriptedListener fakeProxy(ScriptedListener::Answer("garbage"), 10808);
  HostServer s = sharedServer();
  s.proxy_id = 3;
  auto [client, printed] = connect(host_.AddServer(s));
  EXPECT_EQ(client, nullptr);
  EXPECT_EQ(core::ReadFile(portFile()), "10808");
  EXPECT_THAT(printed, StartsWith("GetSSHConnection: socks5 proxy 127.0.0.1:10808"));
  if (fakeProxy.ok()) {
    EXPECT_EQ(fakeProxy.accepted(), 1);
  }
}

TEST_F(ConnectionTest, PortFileWithJunkGivesPortZero) {
  HostServer s = sharedServer();
  s.proxy_id = 1;
  int64_t id = host_.AddServer(s);
  for (const char* junk : {"10808\n", "", "port", " 10808", "99999999999999999999"}) {
    host_.WriteProxyPort(junk);
    int64_t expected = std::string(junk) == "99999999999999999999" ? INT64_MAX : 0;
    EXPECT_EQ(GetProxyPort(), expected) << junk;
    auto [client, printed] = connect(id);
    EXPECT_EQ(client, nullptr);
    EXPECT_THAT(printed, StartsWith("GetSSHConnection: socks5")) << junk;
  }
}

TEST_F(ConnectionTest, UnreadablePortFileFallsBackTo10808) {
  ASSERT_TRUE(core::MakeDirs(portFile(), 0700));  // a folder where the file should be
  testing::internal::CaptureStdout();
  EXPECT_EQ(GetProxyPort(), 10808);
  EXPECT_THAT(testing::internal::GetCapturedStdout(), StartsWith("GetProxyPort: "));
}

TEST_F(ConnectionTest, UnknownServerPrintsNotFound) {
  auto [client, printed] = connect(4242);
  EXPECT_EQ(client, nullptr);
  EXPECT_EQ(printed, "GetSSHConnection: not found\n");
}

TEST_F(ConnectionTest, MissingHostDatabasePrintsOnlyTheBuildersLine) {
  ::unlink(host_.dataDb().c_str());
  auto [client, printed] = connect(1);
  EXPECT_EQ(client, nullptr);
  EXPECT_THAT(printed, StartsWith("数据库文件不存在: "));
  EXPECT_THAT(printed, testing::Not(HasSubstr("GetSSHConnection")));
}

TEST_F(ConnectionTest, KeyThatDoesNotParsePrintsTwoLines) {
  HostServer s = sharedServer();
  s.private_key = Enciphered(SharedSshd().ProtectedKey());
  auto [client, printed] = connect(host_.AddServer(s));
  EXPECT_EQ(client, nullptr);
  EXPECT_EQ(printed, "ParsePublicKey: ssh: this private key is passphrase protected\nGetSSHConnection: SSH连接失败\n");
}

TEST_F(ConnectionTest, FailedLoginPrintsDialThenLookupLine) {
  HostServer s = sharedServer();
  s.password = Enciphered("not-the-password");
  auto [client, printed] = connect(host_.AddServer(s));
  EXPECT_EQ(client, nullptr);
  EXPECT_THAT(printed, StartsWith("dial: ssh: unable to authenticate"));
  EXPECT_THAT(printed, HasSubstr("\nGetSSHConnection: ssh: unable to authenticate"));
  EXPECT_TRUE(printed.find("not-the-password") == std::string::npos) << "a credential was printed";
}

struct BadRow {
  const char* name;
  core::Row columns;
  const char* printed;
};

class BadServerRowTest : public ConnectionTest, public testing::WithParamInterface<BadRow> {};

TEST_P(BadServerRowTest, FailsWithALineNamingTheColumn) {
  core::Row row{{"host", "127.0.0.1"}, {"port", SharedSshd().port()}, {"username", SshdPeer::User()},
                {"password", SshdPeer::Password()}, {"proxy_id", int64_t{0}}};
  for (const auto& [column, value] : GetParam().columns) row[column] = value;
  auto db = store::M("ssh_info", "data");
  ASSERT_NE(db, nullptr);
  auto id = db->Insert(row);
  ASSERT_TRUE(id);
  db.reset();
  auto [client, printed] = connect(*id);
  EXPECT_EQ(client, nullptr);
  EXPECT_EQ(printed, std::string("GetSSHConnection: ") + GetParam().printed + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadServerRowTest,
    testing::Values(BadRow{"PortText", {{"port", "twenty-two"}}, "server row: port is not an integer"},
                    BadRow{"PortNull", {{"port", core::Null{}}}, "server row has no port"},
                    BadRow{"PortRange", {{"port", int64_t{70000}}}, "server row: port 70000 out of range"},
                    BadRow{"HostNull", {{"host", core::Null{}}}, "server row has no host"},
                    BadRow{"UserNull", {{"username", core::Null{}}}, "server row has no username"},
                    BadRow{"ProxyText", {{"proxy_id", "via"}}, "server row: proxy_id is not an integer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerRowTest, OptionalColumnsMayBeAbsentOrNull) {
  auto s = ReadServerRow({{"host", "h"}, {"port", int64_t{22}}, {"username", "u"}, {"password", core::Null{}}});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->password, "");
  EXPECT_EQ(s->privateKey, "");
  EXPECT_EQ(s->proxyId, 0);
}

}  // namespace
}  // namespace batch::engine
