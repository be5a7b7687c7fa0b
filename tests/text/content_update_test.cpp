// Keeping content current against the real content server on loopback: the first start, a later
// start, a changed word list, names that need percent-encoding, and a server that goes away.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/codec/md5.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "platform/services/url.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "text/content_digest.h"
#include "text_scene_fixture.h"

namespace ww::testing {
namespace {

// Starts devices against the fixture's content server and judges them by the requests they sent
// and the files they then hold. The helpers split the recorded request lines into downloads, which
// are GETs, and digest checks, which are POSTs. Devices made in one test share stored content, so
// a test of a later start first runs one device to the end and then makes another. The digest test
// at the end needs no server and calls the comparison directly.
std::vector<std::string> Downloads(const std::vector<std::string>& requests) {
  std::vector<std::string> files;
  for (const auto& line : requests) {
    // What follows the last slash is the file name as sent, still percent-encoded.
    if (line.starts_with("GET ")) files.push_back(line.substr(line.rfind('/') + 1));
  }
  return files;
}

// Gives the order of the downloads too: languages first, then the word lists as kDictionaryNames
// has them. The names are encoded because they are compared with request lines.
std::vector<std::string> ExpectedFiles(bool languages, bool wordlists) {
  std::vector<std::string> files;
  if (languages) files = {"english.xml", "hungarian.xml"};
  if (wordlists) {
    for (std::string_view name : text::kDictionaryNames)
      files.push_back(services::PercentEncodePath(name) + ".txt");
  }
  return files;
}

int Checks(const std::vector<std::string>& requests) {
  return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                        [](const auto& line) { return line.starts_with("POST "); }));
}

class ContentUpdate : public ContentFixture {};

TEST_F(ContentUpdate, FirstStartDownloadsAllSixtyFilesInOrderThenChecksTwice) {
  auto device = NewDevice();
  ASSERT_TRUE(device->Open("MainMenu"));
  const auto& requests = device->http->requests;
  EXPECT_EQ(Downloads(requests), ExpectedFiles(true, true));
  // Two language files and 58 word lists make 60 downloads, at positions 0 to 59; the two checks
  // follow at 60 and 61.
  ASSERT_EQ(requests.size(), 62u);
  EXPECT_TRUE(requests[60].ends_with("checkfileshash.php language"));
  EXPECT_TRUE(requests[61].ends_with("checkfileshash.php wordlist"));
  EXPECT_EQ(device->app.Get<services::Prefs>().GetInt("firstTimeDataDownloaded"), 1);
  EXPECT_EQ(device->app.Get<services::Storage>().Read("/Languages/hungarian.xml"),
            LanguageFile("<string name=\"RestartButton\">Újra</string>\n"));
}

// The bar shows the whole set: it only grows while the sixty files come, and is full at the end.
TEST_F(ContentUpdate, TheDownloadBarFillsOnceForTheWholeSet) {
  auto device = NewDevice();
  // Loads the scene and steps it by hand, since the bar has to be sampled between frames.
  device->app.LoadScene("MainMenu");
  device->app.Frame(1.0 / 60);
  auto* found = device->app.FindAs<ui::Canvas>(ui::Canvas::kObjectName);
  ASSERT_NE(found, nullptr);
  auto& canvas = *found;
  auto& fill = canvas.Require<ui::Image>("downloadFill");
  std::vector<float> shown;
  // Localization may not exist yet in the early frames, so it is tested for null before its flag.
  // The limit of 2000 frames ends the loop if loading never finishes.
  for (int frame = 0; frame < 2000 && !(device->localization() && device->localization()->loaded); ++frame) {
    // Waits for the pending replies first, so that each frame has finished downloads to work on
    // instead of passing idle.
    device->http->WaitForAll(services::Http::kMaximumWaitSeconds);
    device->app.Frame(1.0 / 60);
    if (canvas.Require<ui::Panel>("download").activeSelf) shown.push_back(fill.fillAmount);
  }
  ASSERT_GE(shown.size(), 60u);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_LT(shown.front(), 0.1f);
  // The middle sample lies near one half, so the bar grows evenly over the set and does not jump
  // late.
  EXPECT_NEAR(shown[shown.size() / 2], 0.5f, 0.1f);
  EXPECT_GT(shown.back(), 0.95f);
}

TEST_F(ContentUpdate, LaterStartSendsTwoChecksAndDownloadsNothing) {
  // This device is gone at the end of the statement; only what it stored is left for the next one.
  ASSERT_TRUE(NewDevice()->Open("MainMenu"));
  auto again = NewDevice();
  ASSERT_TRUE(again->Open("Gameplay"));
  // Two requests in all, and both are checks, so nothing was downloaded.
  EXPECT_EQ(again->http->requests.size(), 2u);
  EXPECT_EQ(Checks(again->http->requests), 2);
}

TEST_F(ContentUpdate, OneChangedWordListDownloadsEveryListButNoLanguageFile) {
  ASSERT_TRUE(NewDevice()->Open("MainMenu"));
  // One digest covers all the word lists together, so a change in one makes every list come again.
  // The languages have their own check and stay as they are.
  WriteList("Czech", "jablko\nhruška");
  auto again = NewDevice();
  ASSERT_TRUE(again->Open("MainMenu"));
  EXPECT_EQ(Downloads(again->http->requests), ExpectedFiles(false, true));
  EXPECT_EQ(Checks(again->http->requests), 4);  // the check, then the one after the download
  EXPECT_EQ(again->app.Get<services::Storage>().Read("/Dictionaries/Czech.txt"), "jablko\nhruška");
}

TEST_F(ContentUpdate, NamesWithSpacesAndAccentsAreEncodedOnTheWireAndStoredPlainly) {
  auto device = NewDevice();
  ASSERT_TRUE(device->Open("MainMenu"));
  // Spaces become %20 and each accented letter its two UTF-8 bytes, such as %C5%B1 for ű; the
  // stored file keeps the plain name.
  const std::string name = "Hungarian - Gyerekbarát egyszerű szótár";
  const auto& requests = device->http->requests;
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const std::string& line) {
    return line.ends_with(
        "/GameFiles/Wordlists/Hungarian%20-%20Gyerekbar%C3%A1t%20egyszer%C5%B1%20sz%C3%B3t%C3%A1r.txt");
  }));
  EXPECT_EQ(device->app.Get<services::Storage>().Read("/Dictionaries/" + name + ".txt"),
            "alma\nkörte\n" + name);
}

TEST_F(ContentUpdate, ServerStoppedMidDownloadKeepsTheOldFilesAndTheSceneStillLoads) {
  ASSERT_TRUE(NewDevice()->Open("MainMenu"));
  // Every list changes, so an old text found afterwards shows that its download never arrived.
  for (std::string_view name : text::kDictionaryNames) WriteList(name, "new words");
  auto device = NewDevice();
  int lists = 0;
  device->http->onRequest = [&](const std::string& line) {
    // Only GETs raise the counter, because the test for "GET " comes first; the checks before them
    // do not count. The server stops at the tenth list.
    if (line.starts_with("GET ") && ++lists == 10) server->Stop();
  };
  ASSERT_TRUE(device->Open("MainMenu"));
  auto& storage = device->app.Get<services::Storage>();
  const std::string last(text::kDictionaryNames.back());
  EXPECT_EQ(storage.Read("/Dictionaries/" + last + ".txt"), "alma\nkörte\n" + last);
  EXPECT_EQ(storage.Read("/Dictionaries/Afrikaans.txt"), "new words");
  EXPECT_TRUE(device->localization()->loaded);
}

struct ReplyCase {
  const char* name;
  std::string reply;
  bool matches;
};

// Both sides are compared as lowercase hex in file order; "<br />" markers are ignored, but a
// trailing line break is not. In the byte-order mark check the literal is split after the mark,
// since a hex escape takes in every hex digit that follows and would swallow the f of "first".
TEST(ContentDigest, OnlyTheExactDigestsWithOptionalMarkersMatch) {
  const std::vector<std::string> files{"first file", "second"};
  const std::string a = codec::Md5Hex("first file"), b = codec::Md5Hex("second");
  std::string upper = a + b;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  const ReplyCase cases[] = {
      {"plain", a + b, true},
      {"markers", a + "<br />" + b + "<br />", true},
      {"trailing line break", a + b + "\n", false},
      {"uppercase", upper, false},
      {"other order", b + a, false},
      {"one file only", a, false},
  };
  const std::string local = text::CombinedDigest(files);
  for (const auto& c : cases) EXPECT_EQ(text::ReplyMatches(c.reply, local), c.matches) << c.name;
  // The server digests a file's text without its byte-order mark, and so does the device.
  EXPECT_EQ(text::CombinedDigest({"\xEF\xBB\xBF"
                                  "first file",
                                  "second"}),
            local);
}

}  // namespace
}  // namespace ww::testing
