// The HTTP surface through a real socket against a running service.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/files.h"
#include "support/http_client.h"
#include "support/service_process.h"
#include "support/temp_dir.h"

namespace {

using namespace testing_support;

// One service process is started for the whole suite in a temporary folder, and every test talks
// to it on its port, so the tests share its state.
class ServiceHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    // The home/logs folder is created before the service is started in home.
    core::MakeDirs(dir_->path() + "/home/logs", 0755);
    service_ = new ServiceProcess(dir_->path() + "/home");
    ASSERT_TRUE(service_->WaitReady());
  }
  static void TearDownTestSuite() {
    // The service is deleted before the temporary folder that holds its home, the reverse of the
    // order of creation.
    delete service_;
    delete dir_;
  }
  static int64_t port() { return service_->port(); }
  static TempDir* dir_;
  static ServiceProcess* service_;
};
TempDir* ServiceHttp::dir_ = nullptr;
ServiceProcess* ServiceHttp::service_ = nullptr;

// The path is cleaned and the client is sent to it with a 301, while the query is kept as it was:
// "//batch//get_script_list?page=2" goes to "/batch/get_script_list?page=2".
TEST_F(ServiceHttp, RedirectsUncleanPathsKeepingTheQuery) {
  struct {
    const char* target;
    const char* location;
  } cases[] = {
      {"//batch//get_script_list?page=2", "/batch/get_script_list?page=2"},
      {"/js/./client.js", "/js/client.js"},
      {"/a/../index.html", "/index.html"},
  };
  for (const auto& c : cases) {
    auto r = Get(port(), c.target);
    EXPECT_EQ(r.status, 301) << c.target;
    EXPECT_EQ(r.headers["location"], c.location) << c.target;
  }
}

TEST_F(ServiceHttp, FilterAndNotFound) {
  // Filtered paths (dot-file, colon, percent escapes) and paths that name nothing must all get the
  // same plain-text 404 body and headers.
  for (const char* target : {"/.hidden", "/a:b", "/a%20b", "/a%25b", "/rdp/unknown", "/batch/nope", "/nofile.txt"}) {
    auto r = Get(port(), target);
    EXPECT_EQ(r.status, 404) << target;
    EXPECT_EQ(r.body, "404 page not found\n") << target;
    EXPECT_EQ(r.headers["content-type"], "text/plain; charset=utf-8");
    EXPECT_EQ(r.headers["x-content-type-options"], "nosniff");
  }
}

TEST_F(ServiceHttp, HostAndOriginGuards) {
  // A Host naming another machine or the wrong port is refused, and localhost with the right port
  // is accepted.
  auto foreignHost = Http(port(), {"GET", "/", {{"Host", "evil.example:" + std::to_string(port())}}, ""});
  EXPECT_EQ(foreignHost.status, 403);
  auto wrongPort = Http(port(), {"GET", "/", {{"Host", "127.0.0.1:1"}}, ""});
  EXPECT_EQ(wrongPort.status, 403);
  auto localhost = Http(port(), {"GET", "/config/set_user_env", {{"Host", "localhost:" + std::to_string(port())}}, ""});
  EXPECT_EQ(localhost.status, 200);

  std::string target = "/config/set_user_env?user_path=" + dir_->path();
  // A POST whose Origin is another site is refused, while one from the service's own origin gets a
  // JSON answer.
  auto crossSite = Http(port(), {"POST", target, {{"Origin", "http://evil.example"}}, ""});
  EXPECT_EQ(crossSite.status, 403);
  auto sameOrigin = Http(port(), {"POST", target, {{"Origin", "http://127.0.0.1:" + std::to_string(port())}}, ""});
  EXPECT_EQ(sameOrigin.status, 200);
  EXPECT_EQ(sameOrigin.headers["content-type"], "application/json");
}

TEST_F(ServiceHttp, MalformedAndOversizedRequestsGetAClearAnswer) {
  // Only the presence of the status code anywhere in the raw reply is checked.
  EXPECT_NE(RawExchange(port(), "GARBAGE\r\n\r\n").find("400"), std::string::npos);
  std::string huge = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) + "\r\nX: " +
                     std::string(100 * 1024, 'a') + "\r\n\r\n";
  EXPECT_NE(RawExchange(port(), huge).find("431"), std::string::npos);
  // The Content-Length of 99999999999 is refused from the header alone, and no body is ever sent.
  std::string bigBody = "POST /config/set_user_env HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) +
                        "\r\nContent-Length: 99999999999\r\n\r\n";
  EXPECT_NE(RawExchange(port(), bigBody).find("413"), std::string::npos);
  // The service still answers afterwards.
  EXPECT_EQ(Get(port(), "/config/set_user_env").status, 200);
}

TEST_F(ServiceHttp, KeepAliveServesSeveralRequestsOnOneConnection) {
  std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
  std::string two = "GET /config/set_user_env HTTP/1.1\r\n" + host + "\r\n" +
                    "GET /config/set_user_env HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n";
  std::string answer = RawExchange(port(), two);
  // Neither request gives a user_path, so both answers carry the same error text, and the second
  // search starts past the first match.
  size_t first = answer.find("路径不能为空");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(answer.find("路径不能为空", first + 1), std::string::npos);
}

}  // namespace
