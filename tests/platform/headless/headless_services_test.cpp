// The headless services on whole Apps: registered, polled by the frame loop, kept per data folder.
#include "platform/headless/headless_services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>

#include "platform/headless/recording_browser.h"
#include "platform/headless/scripted_device.h"
#include "platform/headless/scripted_keyboard.h"
#include "platform/services/audio.h"
#include "platform/services/browser.h"
#include "platform/services/device.h"
#include "platform/services/keyboard.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "platform/services/temp_folder.h"

namespace ww::headless {
namespace {

// Runs whole Apps with the headless services installed and checks what outlives an App, what the
// frame loop drives and which backends answer. Each test makes its temporary folder before the
// App, so the App is destroyed first and never loses the folder under it. InstallHeadlessServices
// comes before the first Get, and the services are then reached through their interfaces. The
// helper here gives the audio tests a silent clip of 100 samples at 100 per second, which lasts
// one second, so playing times can be worked out by hand.
std::shared_ptr<const services::AudioClip> OneSecondClip() {
  auto clip = std::make_shared<services::AudioClip>();
  clip->sampleRate = 100;
  clip->samples.assign(100, 0);
  return clip;
}

TEST(HeadlessServices, PrefsStorageAndIdentifierCarryOverToTheNextAppOnTheSameFolder) {
  testing::TempFolder folder;
  std::string identifier;
  {
    // The inner block destroys this App before the next one opens the same folder, so the two
    // never use it at once.
    core::App app;
    InstallHeadlessServices(app, folder.path());
    app.Get<services::Prefs>().SetInt("PrivacyPolicyAccepted", 1);
    app.Get<services::Prefs>().SetString("language", "Hungarian");
    // Written with a leading slash and read back below without one: both spellings must name the
    // same stored text.
    ASSERT_TRUE(app.Get<services::Storage>().Write("/Dictionaries/Animals.txt", "cat\ndog"));
    identifier = app.Get<services::Device>().DeviceIdentifier();
    // Nothing here asks for a save, so one frame and the App's destruction are all the values get
    // to reach the folder.
    app.Frame(1.0 / 60);
  }
  core::App next;
  InstallHeadlessServices(next, folder.path());
  EXPECT_EQ(next.Get<services::Prefs>().GetInt("PrivacyPolicyAccepted"), 1);
  EXPECT_EQ(next.Get<services::Prefs>().GetString("language"), "Hungarian");
  EXPECT_EQ(next.Get<services::Storage>().Read("Dictionaries/Animals.txt"), "cat\ndog");
  EXPECT_EQ(next.Get<services::Device>().DeviceIdentifier(), identifier);
}

// A write killed before its rename leaves its temporary file; the next start clears it away.
TEST(HeadlessServices, AStartRemovesTheTemporaryFilesOfInterruptedWrites) {
  testing::TempFolder folder;
  const auto stale = folder.path() / ".save.xml.ww-tmp-a1B2c3";
  std::ofstream(stale) << "half a slot";
  // Dated an hour back, so that the file does not look like a write still in progress.
  std::filesystem::last_write_time(stale,
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  core::App app;
  // Attached before the install, because no frame runs here: the clean-up and its log line both
  // happen inside InstallHeadlessServices.
  core::LogRecorder log(app.log());
  InstallHeadlessServices(app, folder.path());
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(log.Contains("removed 1 temporary files of interrupted writes"));
}

TEST(HeadlessServices, EveryInterfaceHasItsScriptedBackend) {
  testing::TempFolder folder;
  core::App app;
  // The subfolder does not exist yet, and installing has to create it.
  InstallHeadlessServices(app, folder.path() / "new");
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "new"));
  // A pointer cast gives null on a mismatch instead of throwing, so a wrong backend shows up as a
  // failed expectation.
  EXPECT_NE(dynamic_cast<ScriptedDevice*>(&app.Get<services::Device>()), nullptr);
  EXPECT_NE(dynamic_cast<ScriptedKeyboard*>(&app.Get<services::Keyboard>()), nullptr);
  auto* browser = dynamic_cast<RecordingBrowser*>(&app.Get<services::Browser>());
  ASSERT_NE(browser, nullptr);
  app.Get<services::Browser>().Open("https://example.org/privacy");
  EXPECT_EQ(browser->opened(), std::vector<std::string>{"https://example.org/privacy"});
}

TEST(HeadlessServices, TheFrameLoopAdvancesPlayingSourcesByRealTime) {
  testing::TempFolder folder;
  core::App app;
  InstallHeadlessServices(app, folder.path());
  // Stops game time, so the sources can advance only by the real step given to Frame.
  app.clock().timeScale = 0;
  auto playing = app.Get<services::Audio>().CreateSource();
  auto idle = app.Get<services::Audio>().CreateSource();
  playing->SetClip(OneSecondClip());
  idle->SetClip(OneSecondClip());
  playing->Play();
  // 30 steps of 1/60 s make 0.5 s, half the clip; the tolerance below absorbs the rounding of the
  // repeated sum.
  for (int frame = 0; frame < 30; ++frame) app.Frame(1.0 / 60);
  EXPECT_NEAR(playing->time(), 0.5, 1e-9) << "sound keeps real time even when the game is paused";
  EXPECT_EQ(idle->time(), 0);
  // 31 more frames, not 30: 61 steps make about 1.017 s, so rounding cannot leave the source just
  // short of its end.
  for (int frame = 0; frame < 31; ++frame) app.Frame(1.0 / 60);
  EXPECT_FALSE(playing->IsPlaying());
}

TEST(HeadlessServices, AudioDoesNotKeepSourcesTheGameLetGo) {
  testing::TempFolder folder;
  core::App app;
  InstallHeadlessServices(app, folder.path());
  auto source = app.Get<services::Audio>().CreateSource();
  source->SetClip(OneSecondClip());
  source->Play();
  // Watches without owning, so that it expires on reset only if the service holds no share of a
  // source that is still playing.
  const std::weak_ptr<services::AudioSource> watch = source;
  source.reset();
  EXPECT_TRUE(watch.expired());
  // The audio service is polled once more after its playing source is gone, and has to cope with
  // that.
  app.Frame(1.0 / 60);
}

}  // namespace
}  // namespace ww::headless
