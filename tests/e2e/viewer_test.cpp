// The viewer page in headless Chromium, served by the real service, drawing and
// driving a real xrdp session (see viewer.js for the browser side).
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <cstdio>
#include <thread>

#include "core/files.h"
#include "support/fake_rdp_server.h"
#include "support/peer_process.h"
#include "support/service_process.h"
#include "support/temp_dir.h"
#include "support/xrdp_peer.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

// SOURCE_DIR is given by the build, so the script folder does not depend on the working directory.
const std::string kScriptDir = std::string(SOURCE_DIR) + "/tests/e2e";

struct CommandOutput {
  int status = -1;
  std::string out;
};

// Merges stderr into the output. Status stays -1 if popen fails; otherwise it is pclose's raw wait
// status, so 0 means the command exited with 0.
CommandOutput run(const std::string& command) {
  CommandOutput r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  r.status = ::pclose(p);
  return r;
}

// Wraps the text in single quotes and turns each ' into '\'' so the shell takes it as one word.
// For example, it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The last line of the script's output is its JSON report.
nlohmann::json report(const std::string& out) {
  // Skips trailing newlines, then takes the text after the last newline, or all of it if there is
  // none. For example, "log\n{...}\n" gives "{...}". Parsing without exceptions yields a discarded
  // value on bad JSON.
  size_t end = out.find_last_not_of('\n');
  size_t start = out.rfind('\n', end);
  return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1), nullptr, false);
}

// Checks every 50 ms, and once more after the deadline, so a condition met late in the last sleep
// still counts.
bool waitFor(const std::function<bool()>& check, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (check()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return check();
}

class Viewer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The browser driver comes from the npm registry, pinned by the lock file.
    if (!core::FileExists(kScriptDir + "/node_modules/playwright-core")) {
      // Installs only when playwright-core is missing. A failed install stops the whole suite.
      CommandOutput install = run("cd " + quote(kScriptDir) + " && npm ci --no-audit --no-fund");
      ASSERT_EQ(install.status, 0) << install.out;
    }
  }

  // dir_ is a member, so each test gets a fresh home.
  void SetUp() override {
    home_ = dir_ / "home";
    core::MakeDirs(home_ + "/logs", 0755);
    core::MakeDirs(home_ + "/data", 0755);
  }

  std::string log() const { return core::ReadFile(home_ + "/logs/golog.txt"); }

  TempDir dir_;
  std::string home_;
};

TEST_F(Viewer, WorksOnARealDesktopWithKeyboardAndMouse) {
  auto peer = XrdpPeer::Start();
  ASSERT_TRUE(peer) << peer.error().Text();
  TrustFingerprint(home_, (*peer)->Fingerprint());
  ServiceProcess service(home_, {}, dir_.path());
  ASSERT_TRUE(service.WaitReady());

  // The screenshot stays in the build folder for people to look at.
  std::string outDir = std::string(BUILD_DIR) + "/tests/e2e/output";
  core::MakeDirs(outDir, 0755);
  // The name includes the pid, and the file is removed first so a leftover file cannot satisfy the
  // check below.
  std::string marker = "/tmp/companion-e2e-marker-" + std::to_string(::getpid());
  std::remove(marker.c_str());
  std::string base = "http://127.0.0.1:" + std::to_string(service.port());
  // Every argument is quoted. Session mode takes the base URL, desktop address, user, password,
  // marker file and screenshot folder.
  CommandOutput r = run("cd " + quote(kScriptDir) + " && node viewer.js session " + quote(base) + " " + quote((*peer)->address()) + " " +
              quote((*peer)->user()) + " " + quote((*peer)->password()) + " " + quote(marker) + " " + quote(outDir));
  // On failure this prints the script output, the service log and the desktop's logs together.
  ASSERT_EQ(r.status, 0) << r.out << "\n" << log() << "\n" << (*peer)->Logs();
  auto seen = report(r.out);
  ASSERT_FALSE(seen.is_discarded()) << r.out;
  EXPECT_EQ(seen["title"], "远程桌面 - " + (*peer)->address());
  // More than 1% of the canvas must have been drawn.
  EXPECT_GT(seen["painted"].get<double>(), 0.01);
  EXPECT_TRUE(core::FileExists(seen["screenshot"].get<std::string>()));

  // The command typed into the remote terminal ran there.
  EXPECT_TRUE(waitFor([&] { return core::ReadFile(marker) == "e2e\n"; }, 10s)) << core::ReadFile(marker);
  std::remove(marker.c_str());

  // Closing the page ended the RDP connection without waiting for the desktop.
  EXPECT_TRUE(waitFor([&] { return log().find("rdpToWs done") != std::string::npos; }, 2s)) << log();
  EXPECT_NE(log().find("wsToRdp done"), std::string::npos);
}

TEST_F(Viewer, UnreachableHostShowsTheAlertAndClosesTheWindow) {
  ServiceProcess service(home_, {}, dir_.path());
  ASSERT_TRUE(service.WaitReady());
  std::string base = "http://127.0.0.1:" + std::to_string(service.port());
  // Nothing listens on a FreeLoopbackPort, so the connection is refused. The script reports the
  // alert text and whether the window closed.
  std::string host = "127.0.0.1:" + std::to_string(FreeLoopbackPort());
  CommandOutput r = run("cd " + quote(kScriptDir) + " && node viewer.js unreachable " + quote(base) + " " + quote(host));
  ASSERT_EQ(r.status, 0) << r.out;
  auto seen = report(r.out);
  ASSERT_FALSE(seen.is_discarded()) << r.out;
  EXPECT_EQ(seen["message"], "无法建立连接，因为目标计算机主动拒绝了它");
  EXPECT_EQ(seen["windowClosed"], true);
}

}  // namespace
