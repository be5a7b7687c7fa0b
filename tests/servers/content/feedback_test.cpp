// Feedback and the pages the game links to, over HTTP as the game sends them: a message is stored
// as a file of its own in the feedback folder; an empty, too long or too frequent one gets a clear
// refusal and nothing is stored; nothing a client sends names a file or leaves the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "platform/net/curl_http_client.h"

namespace ww::content {
namespace {

// Posts feedback to a content server and then looks into its data folder to see what was stored.
// Send has one form for plain text and one for a whole form, so that tests can leave out or add
// fields. Stored reads the files back from disk, independent of what the reply claims. The server
// is set to take three messages per address, and each test has its own server, so the count starts
// afresh. The page test needs no feedback and builds its own server and client.
class Feedback : public ::testing::Test {
 protected:
  // The form is moved into the request, and the reply is collected before the local goes out of
  // scope.
  services::HttpResponse Send(services::MultipartForm form) {
    services::HttpResponse got;
    http.Post(served.server->baseUrl() + "feedback.php", std::move(form),
              [&](const services::HttpResponse& r) { got = r; });
    http.WaitForAll(10);
    http.Poll(0);
    return got;
  }
  services::HttpResponse Send(const std::string& text) {
    return Send(services::MultipartForm().Add("text", text));
  }

  // Every file under the data folder, relative to it, with the text of those in the feedback folder.
  std::map<std::string, std::string> Stored() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(served.data.path())) {
      if (!entry.is_regular_file()) continue;
      const std::string relative = std::filesystem::relative(entry.path(), served.data.path()).string();
      // The server keeps other files in the data folder too, and these must not count as feedback.
      if (!relative.starts_with("feedback/")) continue;
      // Binary mode keeps the bytes as they are, so a message can be compared exactly.
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      files[relative] = bytes.str();
    }
    return files;
  }

  // The limit is set before the server starts and is low enough for a test to reach with a few
  // messages.
  testing::ServedContent served{[](ServerSettings& settings) { settings.feedbackPerAddress = 3; }};
  net::CurlHttpClient http;
};

TEST_F(Feedback, AMessageIsStoredWholeInAFileOfItsOwnAndThanked) {
  ASSERT_TRUE(served.server);
  // Contains Hungarian and Thai letters, so a message cut or re-encoded on the way would not
  // compare equal.
  const std::string message = "The Thai list needs more fruit. Köszi! ขอบคุณ";
  const auto reply = Send(message);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "thank you");
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.begin()->second, message);
  EXPECT_TRUE(stored.begin()->first.ends_with(".txt"));
  // Exactly the longest message allowed still goes in.
  EXPECT_EQ(Send(std::string(2000, 'a')).status, 200);
  EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(Feedback, BadMessagesGetAClearRefusalAndNothingIsStored) {
  ASSERT_TRUE(served.server);
  struct Case {
    const char* what;
    services::MultipartForm form;
    int status;
    const char* reason;
  };
  // One character over the limit of 2000 that the test above uses in full.
  const std::string tooLong(2001, 'x');
  // The forms are moved out in the loop, so the array cannot be const. In "caf\xe9" the last byte
  // starts a UTF-8 sequence that never continues.
  Case cases[] = {
      {"empty", services::MultipartForm().Add("text", ""), 400, "the feedback is empty"},
      {"only spaces", services::MultipartForm().Add("text", " \n\t "), 400, "the feedback is empty"},
      {"no text field", services::MultipartForm().Add("message", "hello"), 400, "the feedback is empty"},
      {"too long", services::MultipartForm().Add("text", tooLong), 413,
       "the feedback is longer than 2000 characters"},
      {"not UTF-8", services::MultipartForm().Add("text", "caf\xe9"), 400, "the feedback is not UTF-8 text"},
  };
  for (Case& c : cases) {
    // Five messages go out from one address although only three are allowed. Each still gets its
    // own reason and not 429, so refused messages do not count towards the limit.
    const auto reply = Send(std::move(c.form));
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_EQ(reply.body, c.reason) << c.what;
  }
  EXPECT_TRUE(Stored().empty());
}

TEST_F(Feedback, AnAddressThatSendsTooOftenIsToldToWaitAndNothingMoreIsStored) {
  ASSERT_TRUE(served.server);
  // Uses up the limit exactly, so the fourth message is the first to be refused.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Send("idea " + std::to_string(i)).status, 200);
  const auto refused = Send("one more idea");
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.body, "too much feedback from this address; try again later");
  EXPECT_EQ(Stored().size(), 3u);
}

TEST_F(Feedback, NothingTheClientSendsNamesTheFile) {
  ASSERT_TRUE(served.server);
  // Two parts share the name "text", and the second carries a file name that climbs two folders.
  const auto reply = Send(services::MultipartForm()
                              .Add("text", "a file field too")
                              .AddFile("text", "../../escaped.txt", "bytes", "text/plain"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_FALSE(std::filesystem::exists(served.data.path() / "escaped.txt"));
  // From the feedback folder, two steps up lead here, beside the data folder; the line before
  // covers one step up.
  EXPECT_FALSE(std::filesystem::exists(served.data.path().parent_path() / "escaped.txt"));
  for (const auto& [name, text] : Stored()) EXPECT_EQ(name.find(".."), std::string::npos) << name;
  // One request leaves one file, even with two parts of the same name.
  EXPECT_EQ(Stored().size(), 1u);
}

TEST(GamePages, ThePrivacyPolicyAndTheTermsAreServedAsPages) {
  // The pages are written in the callback because it runs once the content folder is set and
  // before the server starts.
  testing::ServedContent served([](ServerSettings& settings) {
    for (const char* page : {"privacy.html", "terms.html"})
      std::ofstream(settings.contentDir / page) << "<h1>page</h1>";
  });
  ASSERT_TRUE(served.server);
  net::CurlHttpClient http;
  for (const char* page : {"privacy.html", "terms.html"}) {
    services::HttpResponse got;
    http.GetText(served.server->baseUrl() + page, [&](const services::HttpResponse& r) { got = r; });
    http.WaitForAll(10);
    http.Poll(0);
    EXPECT_EQ(got.status, 200) << page;
    // Compares only the beginning, so a charset may follow the type.
    EXPECT_TRUE(got.contentType.starts_with("text/html")) << got.contentType;
    EXPECT_NE(got.body.find("<h1>"), std::string::npos) << page;
  }
}

}  // namespace
}  // namespace ww::content
