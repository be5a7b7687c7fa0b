// The command line and the settings file: flags fill the settings, a bad flag is an error with a
// reason, the file fills only what the flags left, and the data folder follows XDG.
#include "platform/desktop/desktop_settings.h"

#include <gtest/gtest.h>

namespace ww::desktop {
namespace {

// Gives each value flag its own distinct value, so a flag stored in the wrong field fails one of
// the comparisons. The result is asserted before anything else because the lines after it
// dereference it, and the parser's reason is printed if it is empty.
TEST(DesktopSettingsTest, FlagsFillTheSettings) {
  std::string error;
  const auto settings =
      ParseCommandLine({"--showcase", "--screenshot", "shot.png", "--after", "2.5", "--fullscreen", "--data",
                        "d", "--assets", "a", "--content-url", "http://c/", "--realtime-url", "ws://r/",
                        "--privacy-url", "https://p/", "--terms-url", "https://t/", "--test-profiles"},
                       error);
  ASSERT_TRUE(settings) << error;
  // --showcase takes no value of its own: it picks the scene by name, and the argument after it is
  // read as the next flag.
  EXPECT_EQ(settings->scene, "Showcase");
  EXPECT_EQ(settings->screenshot, "shot.png");
  EXPECT_EQ(settings->screenshotAfter, 2.5);
  EXPECT_TRUE(settings->fullscreen);
  EXPECT_EQ(settings->data, "d");
  EXPECT_EQ(settings->assets, "a");
  EXPECT_EQ(settings->contentUrl, "http://c/");
  EXPECT_EQ(settings->realtimeUrl, "ws://r/");
  EXPECT_EQ(settings->privacyPolicyUrl, "https://p/");
  EXPECT_EQ(settings->termsUrl, "https://t/");
  EXPECT_TRUE(settings->testProfiles);
}

TEST(DesktopSettingsTest, NoFlagsAtAllStartTheMainMenu) {
  std::string error;
  const auto settings = ParseCommandLine({}, error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->scene, "MainMenu");
  EXPECT_FALSE(settings->testProfiles);
  EXPECT_TRUE(settings->screenshot.empty());
  // Only checks that a folder was chosen; which one is tested with fixed inputs in
  // TheDataFolderFollowsXdg.
  EXPECT_FALSE(settings->data.empty());
}

TEST(DesktopSettingsTest, BadFlagsAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string> arguments;
    const char* reason;
  };
  // In order: a name the parser does not know, a flag at the end with no value after it, text that
  // is not a number, and a number below zero. The texts are compared whole, so rewording a message
  // means changing it here too.
  const Case cases[] = {{{"--bogus"}, "unknown argument '--bogus'"},
                        {{"--scene"}, "--scene needs a value"},
                        {{"--after", "soon"}, "bad value for --after: 'soon'"},
                        {{"--after", "-1"}, "bad value for --after: '-1'"}};
  for (const Case& c : cases) {
    // A fresh string for each case, so that a reason left by the case before cannot pass for this
    // one.
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.arguments, error));
    EXPECT_EQ(error, c.reason);
  }
}

TEST(DesktopSettingsTest, TheFileFillsWhatTheFlagsLeft) {
  core::Log log;
  core::LogRecorder recorder(log);
  DesktopSettings settings;
  // A field that already holds text counts as set by a flag. realtimeUrl is still empty, so the
  // file may fill it.
  settings.contentUrl = "http://flag/";
  ApplySettingsFile(settings, R"({"contentUrl": "http://file/", "realtimeUrl": "ws://file/"})", log);
  EXPECT_EQ(settings.contentUrl, "http://flag/");
  EXPECT_EQ(settings.realtimeUrl, "ws://file/");
  EXPECT_TRUE(recorder.lines().empty());
  // Valid JSON that is not an object, text that is not JSON, and a key with the wrong type. Each
  // leaves the field empty and logs one line, which makes the three lines counted at the end, as
  // the good file logged none.
  for (const char* bad : {"[1, 2]", "{not json", R"({"realtimeUrl": 5})"}) {
    DesktopSettings untouched;
    ApplySettingsFile(untouched, bad, log);
    EXPECT_TRUE(untouched.realtimeUrl.empty()) << bad;
  }
  EXPECT_EQ(recorder.lines().size(), 3u);
}

TEST(DesktopSettingsTest, TheDataFolderFollowsXdg) {
  EXPECT_EQ(DefaultDataFolder("/xdg", "/h/ana"), std::filesystem::path("/xdg/wordward"));
  // An empty variable counts as unset, so the home folder is used; with neither, the result is a
  // relative path.
  EXPECT_EQ(DefaultDataFolder("", "/h/ana"), std::filesystem::path("/h/ana/.local/share/wordward"));
  EXPECT_EQ(DefaultDataFolder(nullptr, nullptr), std::filesystem::path("wordward-data"));
}

}  // namespace
}  // namespace ww::desktop
