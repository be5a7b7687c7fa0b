// The account scripts, the avatar store and the health check over HTTP, as the game sends them.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/codec/jpeg.h"
#include "platform/net/curl_http_client.h"

namespace ww::content {
namespace {

// Sends account forms, avatar requests and plain GETs to a content server on a loopback port and
// checks the status and body that come back. The fixture starts a fresh server for each of its
// tests, and Post and Get wait for the reply so that a test reads as a plain sequence.
// Registration has to come first in the upload test, because the later forms use the same device
// ID and the user id 1. The last test sends nothing: it looks at a server whose start fails.
const std::string kPhone = "0123456789abcdef0123456789abcdef";

class AccountsOverHttp : public ::testing::Test {
 protected:
  // The callback fills a local through a reference, so the wait and the poll must come before the
  // return. Without a reply the caller gets a default HttpResponse.
  services::HttpResponse Post(const std::string& script, services::MultipartForm form) {
    services::HttpResponse got;
    http.Post(served.server->baseUrl() + script, std::move(form),
              [&](const services::HttpResponse& r) { got = r; });
    http.WaitForAll(10);
    http.Poll(0);
    return got;
  }
  services::HttpResponse Get(const std::string& path) {
    services::HttpResponse got;
    http.GetText(served.server->baseUrl() + path, [&](const services::HttpResponse& r) { got = r; });
    http.WaitForAll(10);
    http.Poll(0);
    return got;
  }
  services::HttpResponse Register(const std::string& nickname) {
    return Post("playerregistration.php", services::MultipartForm()
                                              .Add("nickname", nickname)
                                              .Add("defaultLanguage", "ENG")
                                              .Add("deviceID", kPhone));
  }

  testing::ServedContent served;
  net::CurlHttpClient http;
};

TEST_F(AccountsOverHttp, RepliesAreBareTextsAndTheStoreServesWhatWasUploaded) {
  // The fixture leaves server null when the start fails, and every Post dereferences it.
  ASSERT_TRUE(served.server);
  const auto registered = Register("Ann");
  EXPECT_EQ(registered.status, 200);
  EXPECT_EQ(registered.body, "1");
  const auto status = Post("checkloginstatus.php", services::MultipartForm().Add("deviceID", kPhone));
  // Eight lines, of which the third is the nickname just registered.
  EXPECT_EQ(status.body,
            "1\nNo email added\nAnn\nNo avatar picture added\nNo avatar death sound added\n0\n0\n0");

  // 4 x 4 pixels of 3 bytes each need exactly the 48 bytes given here.
  const std::string jpeg = codec::EncodeJpeg(codec::Image{4, 4, 3, std::vector<std::uint8_t>(48, 90)}, 75);
  const auto saved = Post("saveavatarpicture.php", services::MultipartForm()
                                                       .Add("user_id", "1")
                                                       .Add("avatarPicture", "0000000001")
                                                       .Add("deviceID", kPhone)
                                                       .AddFile("picture", "1.jpg", jpeg, "image/jpeg"));
  EXPECT_EQ(saved.body, "Picture saved");
  // The file takes its name from the avatarPicture field, not from the uploaded name 1.jpg.
  const auto picture = Get("users/0/0/1/0000000001.jpg");
  EXPECT_EQ(picture.status, 200);
  EXPECT_EQ(picture.body, jpeg);
  EXPECT_EQ(Get("health").body, "ok");
}

TEST_F(AccountsOverHttp, TheStoreServesOnlyStorePathsAndScriptsOnlyForms) {
  ASSERT_TRUE(served.server);
  // This lies in the data folder itself, where users/../secret.txt would lead if the dots were
  // followed.
  served.data.Write("secret.txt", "not for clients");
  for (const char* path : {"users/0/0/1/0000000001.jpg", "users/0/0/2/0000000001.jpg", "users/../secret.txt",
                           "users/0/0/1/0000000001.txt", "users/0/0/1/..%2F..%2F..%2Fsecret.txt",
                           "accounts.sqlite", "device.key"}) {
    const auto reply = Get(path);
    EXPECT_TRUE(reply.status == 404 || reply.status == 400) << path << ": " << reply.status;
    EXPECT_EQ(reply.body.find("not for clients"), std::string::npos) << path;
  }
  const auto raw =
      testing::SendRaw(served.port(),
                       "POST /playerlogin.php HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\n"
                       "Content-Length: 5\r\nConnection: close\r\n\r\nemail");
  EXPECT_EQ(raw.status, 415);
  EXPECT_EQ(testing::RawGet(served.port(), "/playerlogin.php").status, 405);
}

TEST(AccountsSettings, AStoreThatCannotOpenStopsTheStart) {
  testing::ServedContent postgresWithoutKey([](ServerSettings& settings) {
    settings.database = "postgresql";
    settings.postgresql = "host=127.0.0.1 port=1";
  });
  EXPECT_FALSE(postgresWithoutKey.server);
  // The log belongs to ServedContent, so the reason can still be read after the server is gone.
  EXPECT_TRUE(postgresWithoutKey.log.Contains("accounts: cannot start"));
}

}  // namespace
}  // namespace ww::content
