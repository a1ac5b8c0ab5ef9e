// The engine as the service runs it: WorkerStart's three timed loops in a
// process of their own (a child of this test binary), fed by the real
// execute_script and execute_crontab handlers, against real peers. One wave of
// scenarios is written before the engine starts, so the timer periods are paid
// once for all of them.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "batch/api/crontab_execution.h"
#include "batch/api/executions.h"
#include "batch/engine/connection.h"
#include "batch/engine/workers.h"
#include "batch_rows.h"
#include "core/files.h"
#include "engine_test_env.h"
#include "http/exchange.h"
#include "support/host_fixture.h"
#include "support/scripted_listener.h"

namespace batch::engine {
namespace {

using engine_test::IntAt;
using engine_test::TextAt;
using testing::HasSubstr;
using testing_support::Enciphered;
using testing_support::HostServer;
using testing_support::ScriptedListener;
using testing_support::SharedSshd;
using testing_support::SshdPeer;
using testing_support::TcpRelay;

constexpr const char* kChildEnv = "ENGINE_E2E_USER_PATH";

// The engine side: only runs when started by the wave below.
TEST(EngineProcess, Serve) {
  const char* userPath = std::getenv(kChildEnv);
  if (userPath == nullptr) GTEST_SKIP() << "the engine process of the end-to-end test";
  core::settings::SetUserPath(userPath);
  TimeLimits limits = engine_test::ShortLimits();
  limits.handshake = std::chrono::seconds(2);
  SetLimits(limits);
  WorkerStart();
  for (;;) ::pause();
}

// execute_script as a client posts it.
bool executeScript(int64_t scriptId, const std::string& sshIds) {
  http::Request request;
  request.method = "POST";
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = fmt::format("script_id={}&ssh_id_list={}", scriptId, sshIds);
  http::Exchange ex(request, nullptr);
  batch::api::ExecuteScript(ex);
  return ex.response().body.find("\"status\":true") != std::string::npos;
}

int64_t newestRecord() {
  auto db = store::M("script_record", "batch");
  auto row = db->Order("record_id", "DESC").Find();
  return row ? IntAt(*row, "record_id") : 0;
}

core::Rows queueRowsOf(int64_t recordId) {
  auto db = store::M("exec_queue", "batch");
  return db->Where("record_id = ?", recordId).Order("queue_id", "ASC").Select().value_or(core::Rows{});
}

struct Wave {
  engine_test::UserFolder folder;
  testing_support::HostFixture host{folder.path()};
  engine_test::BatchRows rows;
  ScriptedListener silent{ScriptedListener::Silent()};
  TcpRelay relay{SharedSshd().port()};
  int calibrationConnections = 0;
  int64_t refusedPort = testing_support::FreeLoopbackPort();
  std::string marker = fmt::format("/tmp/engine-e2e-{}", ::getpid());

  int64_t direct = 0, proxied = 0, failing = 0, broken = 0, deleted = 0, dropped = 0, scheduled = 0, leftover = 0;
  int64_t task = 0;
  std::string output;
  bool finished = false;
};

Wave* wave = nullptr;

class EngineEndToEnd : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite() {
    if (wave != nullptr) testing_support::RunShell("rm -f " + wave->marker);
    delete wave;
    wave = nullptr;
  }
  void SetUp() override {
    REQUIRE_PEERS();
    ASSERT_NE(wave, nullptr);
    ASSERT_TRUE(wave->finished) << "the engine did not close every record in time; it printed:\n" << wave->output;
  }
};

// The test account on `port` (the shared sshd by default), by password unless
// a key is given.
int64_t addServer(Wave& w, int64_t port = 0, const std::string& host = "127.0.0.1", const std::string& key = "",
                  int64_t proxyId = 0) {
  HostServer s;
  s.host = host;
  s.port = port != 0 ? port : SharedSshd().port();
  s.username = Enciphered(SshdPeer::User());
  if (key.empty()) {
    s.password = Enciphered(SshdPeer::Password());
  } else {
    s.private_key = Enciphered(key);
  }
  s.proxy_id = proxyId;
  return w.host.AddServer(s);
}

// The relay cuts the engine's first connection right after its session is
// open, i.e. just before the exec request: the number of bytes a client sends
// up to that point is measured on a connection made the same way.
void armRelay(Wave& w, int64_t relayServer) {
  for (int i = 0; i < 2; ++i) {  // the first also records the host key
    testing::internal::CaptureStdout();
    auto client = GetSSHConnection(relayServer);
    testing::internal::GetCapturedStdout();
    if (!client) return;
    size_t sent = w.relay.LastClientBytes();
    client->Close();
    if (i == 1) w.relay.CutNextAfter(sent);
  }
  w.calibrationConnections = w.relay.connections();
}

void EngineEndToEnd::SetUpTestSuite() {
  if (!SshdPeer::Available() || !SharedSshd().ok() || !engine_test::SharedSocks().ok()) return;
  wave = new Wave;
  Wave& w = *wave;
  w.host.WriteProxyPort(std::to_string(engine_test::SharedSocks().port()));
  int64_t password = addServer(w);
  int64_t viaProxy = addServer(w, 0, "127.0.0.1", SharedSshd().Ed25519Key(), 1);
  int64_t refused = addServer(w, w.refusedPort);
  int64_t changedKey = addServer(w, 0, "localhost");
  int64_t silent = addServer(w, w.silent.port());
  int64_t badKey = addServer(w, 0, "127.0.0.1", "-----BEGIN OPENSSH PRIVATE KEY-----\ngarbage\n");
  int64_t badRow = *store::M("ssh_info", "data")->Insert({{"host", "127.0.0.1"}, {"port", "ssh"}, {"username", "u"}});
  int64_t relayed = addServer(w, w.relay.port());
  (void)core::WriteFile(w.folder.KnownHosts(), "[localhost]" + SharedSshd().ForeignHostKeyLine().substr(11));
  armRelay(w, relayed);

  int64_t hello = w.rows.AddScript("echo hello; echo warn >&2");
  int64_t fails = w.rows.AddScript("printf x; exit 1");
  int64_t counts = w.rows.AddScript(fmt::format("echo run >> {0}; wc -l < {0}", w.marker));
  int64_t goesAway = w.rows.AddScript("echo never");
  testing_support::RunShell("rm -f " + w.marker);

  if (!executeScript(hello, fmt::format("{},{}", password, viaProxy))) return;
  w.direct = newestRecord();
  if (!executeScript(fails, std::to_string(password))) return;
  w.failing = newestRecord();
  if (!executeScript(hello, fmt::format("{},{},{},{},{},{}", refused, changedKey, silent, badKey, badRow, 999))) return;
  w.broken = newestRecord();
  if (!executeScript(goesAway, std::to_string(password))) return;
  w.deleted = newestRecord();
  w.rows.RemoveScript(goesAway);
  if (!executeScript(counts, std::to_string(relayed))) return;
  w.dropped = newestRecord();
  {
    auto db = store::M("script_task", "batch");
    w.task = *db->Insert({{"task_name", "nightly"}, {"script_id", hello}, {"ssh_id_list", std::to_string(password)}});
  }
  if (!batch::api::ExecuteCrontabTo(w.task)) return;
  w.scheduled = newestRecord();
  // A row a stopped process left running stays so: nothing takes it up again.
  w.leftover = w.rows.AddRecord();
  w.rows.AddQueueRow(w.leftover, hello, password, 1);

  std::string log = w.folder.path() + "/engine.out";
  testing_support::PeerProcess engine;
  ::setenv(kChildEnv, w.folder.path().c_str(), 1);
  bool started = engine.Start({"/proc/self/exe", "--gtest_filter=EngineProcess.Serve"}, log);
  ::unsetenv(kChildEnv);
  if (!started) return;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!w.finished && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    w.finished = true;
    for (int64_t r : {w.direct, w.failing, w.broken, w.deleted, w.dropped, w.scheduled}) {
      w.finished = w.finished && IntAt(w.rows.Record(r), "status") == 2;
    }
  }
  // One more synchronisation pass has recounted the leftover record by now.
  engine.Stop();
  w.output = core::ReadFile(log);
}

void expectRecord(int64_t recordId, int64_t success, int64_t fail, int64_t endTime) {
  core::Row r = wave->rows.Record(recordId);
  EXPECT_EQ(IntAt(r, "status"), 2);
  EXPECT_EQ(IntAt(r, "success_count"), success);
  EXPECT_EQ(IntAt(r, "fail_count"), fail);
  EXPECT_EQ(IntAt(r, "executing_count"), 0);
  EXPECT_EQ(IntAt(r, "total_count"), success + fail);
  EXPECT_EQ(IntAt(r, "end_time"), endTime);
}

TEST_F(EngineEndToEnd, DirectPasswordAndProxiedKeyServersBothRun) {
  core::Rows rows = queueRowsOf(wave->direct);
  ASSERT_EQ(rows.size(), 2u);
  int64_t lastEnd = 0;
  for (const core::Row& row : rows) {
    EXPECT_EQ(IntAt(row, "status"), 2);
    EXPECT_EQ(TextAt(row, "result"), "hello\nwarn\n");
    EXPECT_GE(IntAt(row, "end_time"), IntAt(row, "start_time"));
    EXPECT_GT(IntAt(row, "start_time"), 0);
    lastEnd = std::max(lastEnd, IntAt(row, "end_time"));
  }
  expectRecord(wave->direct, 2, 0, lastEnd);
}

TEST_F(EngineEndToEnd, FailingCommandKeepsItsOutputAndError) {
  core::Rows rows = queueRowsOf(wave->failing);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(IntAt(rows[0], "status"), 3);
  EXPECT_EQ(TextAt(rows[0], "result"), "x,error: Process exited with status 1");
  EXPECT_EQ(IntAt(rows[0], "end_time"), 0);
  expectRecord(wave->failing, 0, 1, 0);
}

TEST_F(EngineEndToEnd, ServersThatCannotBeReachedOrUsedFail) {
  core::Rows rows = queueRowsOf(wave->broken);
  ASSERT_EQ(rows.size(), 6u);
  for (const core::Row& row : rows) {
    EXPECT_EQ(IntAt(row, "status"), 3);
    EXPECT_EQ(TextAt(row, "result"), "SSH连接失败");
    EXPECT_EQ(IntAt(row, "end_time"), 0);
  }
  expectRecord(wave->broken, 0, 6, 0);
  const std::string& out = wave->output;
  std::string refused = fmt::format("127.0.0.1:{}", wave->refusedPort);
  EXPECT_THAT(out, HasSubstr(fmt::format("dial: tcp connect {0}: Connection refused {0}\n", refused)));
  EXPECT_THAT(out, HasSubstr(fmt::format("GetSSHConnection: tcp connect {}: Connection refused\n", refused)));
  EXPECT_THAT(out, HasSubstr(fmt::format("GetSSHConnection: host key mismatch for localhost:{0} (host localhost, port {0})",
                                         SharedSshd().port())));
  EXPECT_THAT(out, HasSubstr(engine_test::SharedSshdFingerprint()));
  EXPECT_THAT(out, HasSubstr("GetSSHConnection: ssh: handshake: Timeout connecting to 127.0.0.1\n"));
  EXPECT_THAT(out, HasSubstr("ParsePublicKey: ssh: cannot read the private key (expected PEM or OpenSSH form)\n"
                             "GetSSHConnection: SSH连接失败\n"));
  EXPECT_THAT(out, HasSubstr("GetSSHConnection: server row: port is not an integer\n"));
  EXPECT_THAT(out, HasSubstr("GetSSHConnection: not found\n"));
}

TEST_F(EngineEndToEnd, RowOfADeletedScriptFails) {
  core::Rows rows = queueRowsOf(wave->deleted);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(IntAt(rows[0], "status"), 3);
  EXPECT_EQ(TextAt(rows[0], "result"), "获取脚本失败:not found");
  EXPECT_THAT(wave->output, HasSubstr("ExecQueue: not found\n"));
  expectRecord(wave->deleted, 0, 1, 0);
}

TEST_F(EngineEndToEnd, ConnectionDroppedBeforeTheCommandRunsItOnceOnANewOne) {
  core::Rows rows = queueRowsOf(wave->dropped);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(IntAt(rows[0], "status"), 2);
  EXPECT_EQ(TextAt(rows[0], "result"), "1\n");
  EXPECT_EQ(wave->relay.connections(), wave->calibrationConnections + 2);
}

TEST_F(EngineEndToEnd, ScheduledRecordStampsItsTask) {
  core::Rows rows = queueRowsOf(wave->scheduled);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(IntAt(wave->rows.Record(wave->scheduled), "task_id"), wave->task);
  EXPECT_GT(IntAt(wave->rows.Task(wave->task), "last_exec_time"), 0);
  EXPECT_EQ(IntAt(wave->rows.Task(wave->task), "last_exec_time"), IntAt(wave->rows.Record(wave->scheduled), "end_time"));
}

TEST_F(EngineEndToEnd, RowLeftRunningByAStoppedProcessStaysRunning) {
  core::Row r = wave->rows.Record(wave->leftover);
  EXPECT_EQ(IntAt(r, "status"), 1);
  EXPECT_EQ(IntAt(r, "executing_count"), 1);
  EXPECT_EQ(IntAt(r, "total_count"), 1);
}

TEST_F(EngineEndToEnd, NoCredentialReachesStandardOutput) {
  const std::string& out = wave->output;
  EXPECT_TRUE(out.find(SshdPeer::Password()) == std::string::npos) << "the password was printed";
  std::string key = SharedSshd().Ed25519Key();
  std::string keyLine = key.substr(key.find('\n') + 1, 40);
  EXPECT_TRUE(out.find(keyLine) == std::string::npos) << "key material was printed";
  EXPECT_TRUE(out.find("ZQx:") == std::string::npos) << "an enciphered field was printed";
}

}  // namespace
}  // namespace batch::engine
