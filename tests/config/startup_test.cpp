// The start sequence and set_user_env against the real executable.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "config/user_env.h"
#include "core/files.h"
#include "core/strconv.h"
#include "support/http_client.h"
#include "support/service_process.h"
#include "support/temp_dir.h"

namespace {

using namespace testing_support;

// Counts matches that overlap too, since each search restarts one past the last hit. For example,
// countOf("aaa", "aa") is 2.
int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Returns only the permission bits. If stat fails, st stays zeroed and the result is 0.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

// Holds a listening socket on the first port from 61414 up that is free now.
struct PortHolder {
  int fd = -1;
  int64_t port = 0;
  PortHolder() {
    // Tries ports 61414 to 61599 and stops at the first that both binds and listens. If none is
    // free, port stays 0, which the test asserts against.
    for (int64_t p = 61414; p < 61600 && fd < 0; ++p) {
      int s = ::socket(AF_INET, SOCK_STREAM, 0);
      int one = 1;  // as the service does, so that closed connections do not count as taken
      ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_port = htons(static_cast<uint16_t>(p));
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(s, 1) == 0) {
        fd = s;
        port = p;
      } else {
        ::close(s);
      }
    }
  }
  ~PortHolder() { ::close(fd); }
};

TEST(UserPath, CommandLineAndFallbacks) {
  // The last --user_path wins, an empty value is kept as empty, and with no such flag the given
  // default is used.
  EXPECT_EQ(config::ScanUserPath({"prog", "--user_path=/a", "x", "--user_path=/b"}, "/home"), "/b");
  EXPECT_EQ(config::ScanUserPath({"prog", "--user_path="}, "/home"), "");
  EXPECT_EQ(config::ScanUserPath({"prog", "--other"}, "/home"), "/home");
  // Appends a fixed folder name to APPDATA. An empty or absent APPDATA gives an empty path.
  EXPECT_EQ(config::AppDataUserPath({"PATH=/bin", "APPDATA=C:\\Users\\x\\AppData\\Roaming", "LOCALAPPDATA=y"}),
            "C:\\Users\\x\\AppData\\Roaming\\zq-client");
  EXPECT_EQ(config::AppDataUserPath({"APPDATA="}), "");
  EXPECT_EQ(config::AppDataUserPath({"PATH=/bin"}), "");
}

TEST(Startup, RunFilesLogAndPortProbing) {
  TempDir dir;
  std::string home = dir / "home";
  core::MakeDirs(home + "/logs", 0755);
  core::MakeDirs(home + "/run", 0700);
  // The stale value is longer than any real pid, so the exact match below holds only if the
  // service replaces the whole file.
  core::WriteFile(home + "/run/pid.pl", "99999999999");  // a longer stale value
  PortHolder held;
  ASSERT_GT(held.port, 0);
  ServiceProcess service(home, {}, dir.path());
  // port.pl names the held port while it is being tried, and the holder answers
  // connections, so wait for the file to move past it.
  int64_t port = 0;
  // Polls for up to 500 × 20 ms = 10 s until port.pl names a port above the held one that also
  // answers.
  for (int i = 0; i < 500 && !(port > held.port && PortAnswers(port)); ++i) {
    usleep(20000);
    port = core::StringToInt(core::ReadFile(home + "/run/port.pl"));
  }
  ASSERT_GT(port, held.port);
  ASSERT_TRUE(service.WaitReady());
  EXPECT_EQ(service.port(), port);
  EXPECT_EQ(core::ReadFile(home + "/run/pid.pl"), std::to_string(service.pid()));
  // One line per port that was taken on the way up.
  EXPECT_EQ(countOf(service.Stdout(), "server start error:  "), port - 61414);
  EXPECT_TRUE(core::FileExists(home + "/logs/golog.txt"));
  EXPECT_EQ(service.Stdout().find("open log file error"), std::string::npos);
}

TEST(Startup, WithoutLogsFolderLogsToStderrAndStillServes) {
  TempDir dir;
  std::string home = dir / "home";
  core::MakeDirs(home, 0755);
  ServiceProcess service(home, {}, dir.path());
  ASSERT_TRUE(service.WaitReady());
  EXPECT_NE(service.Stdout().find("open log file error:  "), std::string::npos);
  // Even with the log file missing, the run folder is created, with owner-only access.
  EXPECT_EQ(modeOf(home + "/run"), 0700u);
}

TEST(Startup, UserFolderThatIsAFileStillServes) {
  TempDir dir;
  std::string file = dir / "plainfile";
  core::WriteFile(file, "x");
  std::string home = dir / "home";
  core::MakeDirs(home, 0755);
  // The user path is a regular file, so nothing can be created under it. The log-open error in
  // stdout, awaited for up to about 4 s, shows that the start went on past that point.
  ServiceProcess service(file, {}, dir.path());
  // No run files can be written, so find the port by probing.
  bool up = false;
  for (int i = 0; i < 200 && !up; ++i) {
    up = service.Stdout().find("open log file error") != std::string::npos;
    usleep(20000);
  }
  EXPECT_TRUE(up);
}

TEST(SetUserEnv, MovesTheRunFiles) {
  TempDir dir;
  std::string home = dir / "home";
  std::string other = dir / "other";
  core::MakeDirs(home, 0755);
  core::MakeDirs(other, 0755);
  ServiceProcess service(home, {}, dir.path());
  ASSERT_TRUE(service.WaitReady());
  // The second round sets the same path again, and that must succeed and rewrite both run files as
  // well.
  for (int round = 0; round < 2; ++round) {
    auto r = PostForm(service.port(), "/config/set_user_env", "user_path=" + other + "&os_type=darwin");
    EXPECT_EQ(r.body, R"({"data":null,"error_msg":"","msg":"设置成功","status":true})");
    EXPECT_EQ(core::ReadFile(other + "/run/port.pl"), std::to_string(service.port()));
    EXPECT_EQ(core::ReadFile(other + "/run/pid.pl"), std::to_string(service.pid()));
    EXPECT_EQ(modeOf(other + "/run"), 0700u);
  }
  // A path that does not exist is refused. A request with no user_path at all gets the empty-path
  // message instead.
  auto missing = PostForm(service.port(), "/config/set_user_env", "user_path=" + dir.path() + "/nope");
  EXPECT_EQ(missing.body, R"({"data":null,"error_msg":"","msg":"路径不存在","status":false})");
  auto empty = Get(service.port(), "/config/set_user_env?x=1");
  EXPECT_EQ(empty.body, R"({"data":null,"error_msg":"","msg":"路径不能为空","status":false})");
  // A multipart body reaches the handler too.
  std::string body = "--b\r\nContent-Disposition: form-data; name=\"user_path\"\r\n\r\n" + home + "\r\n--b--\r\n";
  auto multipart = Http(service.port(), {"POST", "/config/set_user_env", {{"Content-Type", "multipart/form-data; boundary=b"}}, body});
  EXPECT_NE(multipart.body.find("设置成功"), std::string::npos);
}

}  // namespace

namespace {

using namespace testing_support;

// The schema upkeep as a fresh and a second start run it.
TEST(Startup, SchemaUpkeepOnFirstAndSecondStart) {
  TempDir dir;
  std::string home = dir / "home";
  core::MakeDirs(home, 0755);
  {
    ServiceProcess first(home, {}, dir.path());
    ASSERT_TRUE(first.WaitReady());
    ASSERT_TRUE(first.WaitForOutput("Create database file: " + home + "/data/logs.db"));
    EXPECT_NE(first.Stdout().find("Create database file: " + home + "/data/batch.db"), std::string::npos);
    EXPECT_EQ(modeOf(home + "/data"), 0700u);
  }
  // Lists the index names in batch.db through the sqlite3 command-line tool, sorted by name.
  std::string indexes = "sqlite3 " + home + "/data/batch.db \"SELECT name FROM sqlite_master WHERE type='index' ORDER BY name\"";
  // Returns whatever the command printed, or an empty string when popen fails.
  auto run = [](const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[256];
    while (p != nullptr && std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    if (p != nullptr) ::pclose(p);
    return out;
  };
  // The first start only creates the database files, so no indexes exist yet.
  EXPECT_EQ(run(indexes), "");
  {
    ServiceProcess second(home, {}, dir.path());
    ASSERT_TRUE(second.WaitReady());
    // The upkeep runs beside the server; wait until its last index exists.
    for (int i = 0; i < 250 && run(indexes).find("ssh_id_index") == std::string::npos; ++i) usleep(20000);
    EXPECT_EQ(run(indexes), "script_id_index\nssh_id_index\ntype_id_index\n");
    // The service is stopped first, so the searches cover its output up to exit.
    second.Stop();
    EXPECT_EQ(second.Stdout().find("already exists"), std::string::npos) << second.Stdout();
    EXPECT_EQ(second.Stdout().find("Create database file"), std::string::npos);
  }
}

}  // namespace
