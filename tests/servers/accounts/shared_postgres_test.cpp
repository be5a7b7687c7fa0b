// Two content-server processes behind one balancer: on one PostgreSQL with one device key, an
// account made through one is found through the other, and their counters add up.
#include <gtest/gtest.h>

#include "platform/net/curl_http_client.h"
#include "platform/services/temp_folder.h"
#include "servers/common/key_file.h"
#include "servers/support/program.h"
#include "store_fixture.h"

namespace ww::content::accounts {
namespace {

// Starts two real content servers on one PostgreSQL database and posts forms to them over HTTP.
// Registration goes to the first server, the lookup to the second, and one counter is raised
// through both, so the checks pass only if the state lives in the database and not in a process.
const std::string kDevice = "0123456789abcdef0123456789abcdef";

TEST(SharedPostgres, TwoServerProcessesShareTheAccounts) {
  const std::string database = FreshPostgresDatabase();
  if (database.empty()) GTEST_SKIP() << "no PostgreSQL cluster was started (is PostgreSQL installed?)";
  testing::TempFolder folder;
  std::string error;
  // Both servers get this one key file. With a key each, they would hash the same device
  // differently, and the second would not find the account.
  ASSERT_TRUE(server::CreateKeyFile(folder.path() / "device.key", 32, error)) << error;
  std::filesystem::create_directories(folder.path() / "content" / "GameFiles");
  std::vector<std::unique_ptr<server::testing::Program>> servers;
  std::vector<std::string> urls;
  for (const char* name : {"a", "b"}) {
    // Port 0 lets the system choose a free port, which WaitForPort then reports. Each server has a
    // data folder of its own, so nothing is shared through that.
    servers.push_back(std::make_unique<server::testing::Program>(
        WW_CONTENT_SERVER_PROGRAM,
        std::vector<std::string>{"--port", "0", "--content", (folder.path() / "content").string(), "--data",
                                 (folder.path() / name).string(), "--database", "postgresql", "--postgresql",
                                 database, "--device-key-file", (folder.path() / "device.key").string()}));
    const int port = servers.back()->WaitForPort();
    ASSERT_NE(port, 0) << name;
    urls.push_back("http://127.0.0.1:" + std::to_string(port) + "/");
  }
  net::CurlHttpClient http;
  // The callback fills the captured body, so the request must be waited for and polled before the
  // return. A request without an answer gives an empty string, which the checks below refuse.
  auto post = [&](const std::string& url, const std::string& script, services::MultipartForm form) {
    std::string body;
    http.Post(url + script, std::move(form), [&](const services::HttpResponse& r) { body = r.body; });
    http.WaitForAll(10);
    http.Poll(0);
    return body;
  };
  EXPECT_EQ(post(urls[0], "playerregistration.php",
                 services::MultipartForm()
                     .Add("nickname", "Ann")
                     .Add("defaultLanguage", "ENG")
                     .Add("deviceID", kDevice)),
            "1");
  EXPECT_TRUE(post(urls[1], "checkloginstatus.php", services::MultipartForm().Add("deviceID", kDevice))
                  .starts_with("1\n"));
  for (const auto& url : urls)
    post(url, "gamesplayednumplus.php",
         services::MultipartForm().Add("user_id", "1").Add("gamesPlayedNum", "1").Add("deviceID", kDevice));
  // One game was added through each server, so the first must report 2; a counter kept in each
  // process would show 1.
  EXPECT_TRUE(post(urls[0], "checkloginstatus.php", services::MultipartForm().Add("deviceID", kDevice))
                  .ends_with("\n2\n0\n0"));
}

}  // namespace
}  // namespace ww::content::accounts
