// The content server on a loopback port over a fixture folder: files served by their table names,
// the hash-check reply and its refresh when files change, and clear refusals of everything else.
#include "servers/content/content_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/codec/md5.h"
#include "platform/net/curl_http_client.h"
#include "platform/services/url.h"
#include "servers/content/fixture.h"
#include "text/dictionary/dictionary_table.h"

namespace ww::content {
namespace {

using testing::RawGet;
using testing::SendRaw;

// Runs a content server over a temporary folder and compares what it serves and digests with the
// files on disk. SetUp writes one file for each table name plus two that must stay hidden, then
// starts the server. The tests change, remove or move files under the running server and ask again
// through the HTTP client. Malformed targets and unusual methods go over raw sockets, so that they
// arrive exactly as written. Expected digests are computed from the same texts that were written,
// so the tests hold no fixed hashes.
const std::string kEnglish = "<texts><string key=\"play\">Play</string></texts>";
const std::string kHungarian = "<texts><string key=\"play\">Játék</string></texts>";

// Has no leading slash, so the same string works below the content folder and after baseUrl().
std::string WordlistPath(std::string_view name) {
  return "GameFiles/Wordlists/" + std::string(name) + ".txt";
}

class ContentServerTest : public ::testing::Test {
 protected:
  // The content must be on disk before Start. Port 0 lets the system pick a free port, and the
  // accounts folder does not exist yet, so the last check shows that the start created it.
  void SetUp() override {
    WriteContent();
    ServerSettings settings;
    settings.contentDir = content_.path();
    settings.dataDir = data_.path() / "accounts";
    settings.port = 0;
    server_ = std::make_unique<ContentServer>(settings, log_.Sink());
    ASSERT_TRUE(server_->Start());
    ASSERT_TRUE(std::filesystem::is_directory(settings.dataDir));
  }

  // Each list gets a text of its own, so a digest in the wrong place cannot match by chance.
  static std::string WordsOf(std::string_view name) { return "first of " + std::string(name) + "\nsecond"; }

  // Also used to rebuild the folder after a test has removed it. Klingon.txt and secret.txt exist
  // so that a refusal cannot be put down to a missing file.
  void WriteContent() {
    content_.Write("GameFiles/LanguageFiles/english.xml", kEnglish);
    content_.Write("GameFiles/LanguageFiles/hungarian.xml", kHungarian);
    for (std::string_view name : text::kDictionaryNames) content_.Write(WordlistPath(name), WordsOf(name));
    content_.Write("GameFiles/Wordlists/Klingon.txt", "not in the table");
    content_.Write("secret.txt", "outside the served folders");
  }

  // Posts the hash check as the game does and returns its reply.
  services::HttpResponse Post(const std::string& path, services::MultipartForm form) {
    services::HttpResponse got;
    // The callback writes to a local, so the request has to be finished before the function
    // returns.
    http_.Post(server_->baseUrl() + path, std::move(form), [&](const services::HttpResponse& r) { got = r; });
    http_.WaitForAll(5);
    http_.Poll(0);
    return got;
  }
  services::HttpResponse CheckHash(const std::string& kind) {
    return Post("checkfileshash.php", services::MultipartForm().Add("checkType", kind));
  }
  // Takes a plain file name and encodes it. Targets that are malformed on purpose go through
  // RawGet instead.
  services::HttpResponse Get(const std::string& relative) {
    services::HttpResponse got;
    http_.GetText(server_->baseUrl() + services::PercentEncodePath(relative),
                  [&](const services::HttpResponse& r) { got = r; });
    http_.WaitForAll(5);
    http_.Poll(0);
    return got;
  }

  // Members are destroyed in reverse order, so the client and the server go before the log that
  // the server's sink writes to and before the folders it reads.
  testing::TemporaryFolder content_;
  testing::TemporaryFolder data_;
  testing::LogLines log_;
  std::unique_ptr<ContentServer> server_;
  net::CurlHttpClient http_;
};

// Each text adds 38 characters, 32 of digest and 6 of marker. An empty text adds an entry too, so
// the later ones keep their places.
std::string ExpectedReply(const std::vector<std::string>& texts) {
  std::string reply;
  for (const std::string& text : texts) reply += codec::Md5Hex(text) + "<br />";
  return reply;
}

TEST_F(ContentServerTest, HashCheckRepliesWithEachDigestInTableOrderAndNothingElse) {
  std::vector<std::string> lists;
  for (std::string_view name : text::kDictionaryNames) lists.push_back(WordsOf(name));
  services::HttpResponse language = CheckHash("language");
  ASSERT_TRUE(language.ok()) << language.error;
  EXPECT_EQ(language.body, ExpectedReply({kEnglish, kHungarian}));
  services::HttpResponse wordlist = CheckHash("wordlist");
  ASSERT_TRUE(wordlist.ok()) << wordlist.error;
  EXPECT_EQ(wordlist.body, ExpectedReply(lists));
  // 58 lists of 38 characters make 2204, so stray text or a line end would show here. A change to
  // the number of dictionaries must change this figure too.
  EXPECT_EQ(wordlist.body.size(), 58u * (32 + 6));

  // What the game compares: the digest of the reply without its markers against the digest of
  // its own files' digests joined in table order.
  std::string stripped = wordlist.body;
  // Searches again from the start after each removal and ends when no marker is left; 6 is the
  // marker's length.
  for (std::size_t at; (at = stripped.find("<br />")) != std::string::npos;) stripped.erase(at, 6);
  std::string joined;
  for (const std::string& list : lists) joined += codec::Md5Hex(list);
  EXPECT_EQ(codec::Md5Hex(stripped), codec::Md5Hex(joined));
}

TEST_F(ContentServerTest, DigestsFollowTheFilesOnDisk) {
  const std::string czech = WordlistPath("Czech");
  // The changes run in order on one file, so each starts from what the one before left behind.
  struct Change {
    std::string what;
    std::function<void()> apply;
    std::string servedText;  // the text then served and digested; empty: the file is missing
  };
  // The second text has as many bytes as the first, so a check of the file size alone would miss
  // it. The rename puts a different file under the same name, and the last two steps cover a file
  // that goes and comes back.
  const std::vector<Change> changes = {
      {"rewritten in place", [&] { content_.Write(czech, "pes\nkočka\nmyš"); }, "pes\nkočka\nmyš"},
      {"same size, other bytes", [&] { content_.Write(czech, "PES\nKOČKA\nMYŠ"); }, "PES\nKOČKA\nMYŠ"},
      {"replaced by a rename",
       [&] {
         // Staged inside the content folder, so the rename stays on one file system and swaps the
         // file in a single step.
         content_.Write("staging.txt", "nové");
         std::filesystem::rename(content_.path() / "staging.txt", content_.path() / czech);
       },
       "nové"},
      {"removed", [&] { std::filesystem::remove(content_.path() / czech); }, ""},
      {"back again", [&] { content_.Write(czech, "zpět"); }, "zpět"},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.apply();
    std::string wordlist = CheckHash("wordlist").body;
    // Entries are 38 characters apart, so Czech, at position 12 counted from 0, starts at 456. The
    // 32 characters read leave out the marker.
    EXPECT_EQ(wordlist.substr(12 * 38, 32), codec::Md5Hex(change.servedText));
    // The next entry, at 494, must stay the same whatever happens to Czech.
    EXPECT_EQ(wordlist.substr(13 * 38, 32), codec::Md5Hex(WordsOf("Danish")));
    services::HttpResponse file = Get(czech);
    if (change.servedText.empty()) {
      // A missing file is not served, yet it keeps its place in the digest reply as the empty
      // text.
      EXPECT_EQ(file.status, 404);
    } else {
      EXPECT_EQ(file.body, change.servedText);
    }
  }
  EXPECT_TRUE(log_.Contains("wordlist digests changed"));
  // The line gives the number of missing files and their paths with a leading slash.
  EXPECT_TRUE(log_.Contains("content files missing (1): /GameFiles/Wordlists/Czech.txt"));
}

TEST_F(ContentServerTest, FilesAndDigestsComeBackWithTheContentFolder) {
  const std::string czech = WordlistPath("Czech");
  const std::string digests = CheckHash("wordlist").body;
  // A sibling of the content folder, so nothing of the moved content stays below the served path.
  const std::filesystem::path away = content_.path().string() + "-away";
  struct Return {
    std::string how;
    std::function<void()> remove;
    std::function<void()> restore;
  };
  // Writing again creates new files, while moving back returns the same files with their old
  // times. The server must notice the return in both cases.
  const std::vector<Return> returns = {
      {"removed and written again", [&] { std::filesystem::remove_all(content_.path()); },
       [&] { WriteContent(); }},
      {"moved away and back", [&] { std::filesystem::rename(content_.path(), away); },
       [&] { std::filesystem::rename(away, content_.path()); }},
  };
  for (const Return& r : returns) {
    SCOPED_TRACE(r.how);
    r.remove();
    EXPECT_EQ(Get(czech).status, 404);
    // The loss must show at once, and both language entries remain, digested as empty texts.
    EXPECT_EQ(CheckHash("language").body, ExpectedReply({"", ""}));
    r.restore();
    // The return may take up to five seconds. Each turn of the loop asks for both the file and the
    // digests, since either could recover first.
    const auto back = std::chrono::steady_clock::now();
    bool served = false;
    while (!served && std::chrono::steady_clock::now() - back < std::chrono::seconds(5))
      served = Get(czech).body == WordsOf("Czech") && CheckHash("wordlist").body == digests;
    EXPECT_TRUE(served);
    // The language files are not part of the wait, so they must be right by the time the word
    // lists are.
    EXPECT_EQ(CheckHash("language").body, ExpectedReply({kEnglish, kHungarian}));
  }
}

TEST_F(ContentServerTest, AByteOrderMarkIsServedButNotDigested) {
  // The file on disk gets three more bytes in front. The digest has to equal that of the text
  // without them, while a download carries them unchanged.
  content_.Write("GameFiles/LanguageFiles/hungarian.xml", "\xEF\xBB\xBF" + kHungarian);
  EXPECT_EQ(CheckHash("language").body, ExpectedReply({kEnglish, kHungarian}));
  EXPECT_EQ(Get("GameFiles/LanguageFiles/hungarian.xml").body, "\xEF\xBB\xBF" + kHungarian);
}

TEST_F(ContentServerTest, AMissingFileDigestsAsTheEmptyText) {
  std::filesystem::remove(content_.path() / "GameFiles/LanguageFiles/english.xml");
  // The empty text takes the first place, so the Hungarian digest stays second.
  EXPECT_EQ(CheckHash("language").body, ExpectedReply({"", kHungarian}));
}

TEST_F(ContentServerTest, NamesWithSpacesAndAccentsAreServedPercentEncoded) {
  // The file on disk has the plain name and the request the encoded one, so a matching body shows
  // that the server decoded it correctly.
  for (int position : {15, 16, 26, 27, 28}) {
    std::string_view name = text::DictionaryName(position);
    services::HttpResponse got = Get(WordlistPath(name));
    EXPECT_TRUE(got.ok()) << name << ": " << got.error;
    EXPECT_EQ(got.body, WordsOf(name));
    EXPECT_EQ(got.contentType, "text/plain; charset=utf-8");
  }
  services::HttpResponse english = Get("GameFiles/LanguageFiles/english.xml");
  EXPECT_EQ(english.body, kEnglish);
  EXPECT_EQ(english.contentType, "application/xml; charset=utf-8");
}

TEST_F(ContentServerTest, PathsOutsideTheTableAndMalformedPathsAreRefused) {
  // Thai is a table name without its file, which must get the same 404 as a name outside the
  // table.
  std::filesystem::remove(content_.path() / WordlistPath("Thai"));
  struct Case {
    std::string target;
    int status;
  };
  // Well-formed paths that lead to no served file get 404, and the table is case-sensitive.
  // Malformed ones get 400: dot segments plain or encoded, backslashes, a NUL, broken escapes, no
  // leading slash, and bytes that are not UTF-8. In "%C3e" the lead byte lacks its continuation,
  // and "%C0%AE" is an overlong form of a dot. The script exists but takes no GET, hence 405.
  const std::vector<Case> cases = {
      {"/GameFiles/Wordlists/Klingon.txt", 404},
      {"/GameFiles/Wordlists/czech.txt", 404},
      {"/GameFiles/Wordlists/Czech.txt/", 404},
      {"/GameFiles/Wordlists/Thai.txt", 404},
      {"/secret.txt", 404},
      {"/", 404},
      {"/GameFiles/Wordlists/../../secret.txt", 400},
      {"/GameFiles/Wordlists/%2e%2e/%2e%2e/secret.txt", 400},
      {"/GameFiles/Wordlists/..%2f..%2fsecret.txt", 400},
      {"/GameFiles/./Wordlists/Czech.txt", 400},
      {"/GameFiles\\Wordlists\\Czech.txt", 400},
      {"/GameFiles/Wordlists/Czech.txt%00", 400},
      {"/GameFiles/Wordlists/Cz%zzech.txt", 400},
      {"/GameFiles/Wordlists/Czech.txt%2", 400},
      {"/GameFiles/Wordlists/Cz%C3ech.txt", 400},
      {"/GameFiles/Wordlists/%C0%AE%C0%AE/secret.txt", 400},
      {"GameFiles/Wordlists/Czech.txt", 400},
      {"/checkfileshash.php", 405},
  };
  for (const Case& c : cases) {
    testing::RawReply reply = RawGet(server_->port(), c.target);
    EXPECT_EQ(reply.status, c.status) << c.target;
    EXPECT_FALSE(reply.body.empty()) << c.target;
  }
  // The query plays no part in finding the file.
  EXPECT_EQ(RawGet(server_->port(), "/GameFiles/Wordlists/Czech.txt?fresh=1").body, WordsOf("Czech"));
}

TEST_F(ContentServerTest, EveryMethodAndFormGetsAClearAnswer) {
  std::string multipart;
  // Each call overwrites the shared content type, so it is copied right after the call that made
  // it.
  auto form = [&](const std::vector<std::pair<std::string, std::string>>& fields) {
    return testing::MultipartBody(fields, multipart);
  };
  // The length is taken from the body, so each request is complete. An empty type leaves the
  // header out altogether.
  auto request = [](const std::string& line, const std::string& type, const std::string& body) {
    std::string head = line + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n";
    if (!type.empty()) head += "Content-Type: " + type + "\r\n";
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  std::string noField = form({{"other", "language"}});
  std::string typeNoField = multipart;
  std::string wrongCase = form({{"checkType", "Language"}});
  std::string typeWrongCase = multipart;
  struct Case {
    std::string request;
    int status;
    std::string bodyPart;
  };
  // A known path with the wrong method gets 405, an unknown path 404 and a malformed one 400,
  // whatever the method. A body on a GET does no harm. The empty text expected for HEAD matches
  // anything, so that reply is checked again below.
  const std::vector<Case> cases = {
      {request("POST /checkfileshash.php", typeNoField, noField), 400, "missing form field checkType"},
      {request("POST /checkfileshash.php", typeWrongCase, wrongCase), 400, "language or wordlist"},
      {request("POST /checkfileshash.php", "application/x-www-form-urlencoded", "checkType=language"), 415,
       "multipart/form-data"},
      {request("POST /checkfileshash.php", "multipart/form-data; boundary=zz", "--yy\r\ngarbage"), 400,
       "malformed"},
      {request("POST /GameFiles/Wordlists/Czech.txt", "text/plain", "x"), 405, "not allowed"},
      {request("DELETE /GameFiles/Wordlists/Czech.txt", "", ""), 405, "not allowed"},
      {request("PUT /GameFiles/LanguageFiles/english.xml", "text/plain", "x"), 405, "not allowed"},
      {request("PUT /elsewhere", "text/plain", "x"), 404, "no such file"},
      {request("POST /checkfileshash.php/../x", "text/plain", "x"), 400, ". or .."},
      {request("GET /GameFiles/Wordlists/Czech.txt", "text/plain", "a body"), 200, "first of Czech"},
      {request("HEAD /GameFiles/Wordlists/Czech.txt", "", ""), 200, ""},
  };
  for (const Case& c : cases) {
    testing::RawReply reply = SendRaw(server_->port(), c.request);
    EXPECT_EQ(reply.status, c.status) << c.request;
    EXPECT_NE(reply.body.find(c.bodyPart), std::string::npos) << c.request << "\n" << reply.body;
  }
  // Row 4, counted from 0, is the POST to a word list, and the HEAD request must remain the last
  // row. Moving rows breaks these checks.
  EXPECT_NE(SendRaw(server_->port(), cases[4].request).head.find("Allow: GET, HEAD"), std::string::npos);
  testing::RawReply head = SendRaw(server_->port(), cases.back().request);
  EXPECT_EQ(head.body, "");
  // HEAD sends no body but states the length a GET would have, here 21 bytes.
  EXPECT_NE(head.head.find("Content-Length: " + std::to_string(WordsOf("Czech").size())), std::string::npos);
  // After all these requests the files are unchanged and the server still answers.
  EXPECT_EQ(CheckHash("language").body, ExpectedReply({kEnglish, kHungarian}));
}

TEST_F(ContentServerTest, StopsPromptlyWhileAClientKeepsItsConnectionOpen) {
  // libcurl keeps a finished connection open for reuse, so Stop has an idle client to deal with.
  ASSERT_TRUE(Get("GameFiles/Wordlists/Czech.txt").ok());
  auto started = std::chrono::steady_clock::now();
  server_->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  // The same client asks again and must fail, which shows that the old connection is not served
  // any more.
  EXPECT_FALSE(Get("GameFiles/Wordlists/Czech.txt").ok());
}

TEST(ContentServerStart, FailsWithAReasonWhenFolderOrPortCannotBeUsed) {
  testing::TemporaryFolder folder;
  testing::LogLines log;
  ServerSettings missing;
  // This folder is not created, so the start fails before the port matters.
  missing.contentDir = folder.path() / "nothing here";
  missing.dataDir = folder.path() / "data";
  missing.port = 0;
  EXPECT_FALSE(ContentServer(missing, log.Sink()).Start());
  EXPECT_TRUE(log.Contains("does not exist"));

  ServerSettings first = missing;
  first.contentDir = folder.path();
  // Must stay alive until the end of the test, because its port is the one the second server finds
  // taken.
  ContentServer running(first, log.Sink());
  ASSERT_TRUE(running.Start());
  ServerSettings taken = first;
  // Uses the port the system really gave, as the settings still hold 0.
  taken.port = running.port();
  EXPECT_FALSE(ContentServer(taken, log.Sink()).Start());
  EXPECT_TRUE(log.Contains("cannot listen on 127.0.0.1:" + std::to_string(running.port())));
}

}  // namespace
}  // namespace ww::content
