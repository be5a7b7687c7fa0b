// A device that opens the game's main menu over a fresh data folder, with the shipped texts as if
// downloaded before and a content server that never answers; for the menu and library tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/app.h"
#include "platform/headless/headless_services.h"
#include "platform/services/deployment.h"
#include "platform/services/file_io.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "platform/services/temp_folder.h"
#include "platform/ui/canvas.h"
#include "scenes/scenes.h"
#include "text/localization.h"
#include "text/recording_http.h"

namespace ww::testing {

// Builds a headless app over its own temporary data folder and gives tests the means to open the
// menu, find objects and widgets, press buttons and let time pass. The constructor installs the
// services, registers the scenes and stores texts and preferences, so a test only needs to call
// OpenMenu before it touches widgets. Time moves only through Frames, which Seconds, OpenMenu and
// Click all use. A failed lookup in Object, Widget or Click throws.
class MenuFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  MenuFixture() : data(folder.path() / "data"), log(app.log()) {
    headless::InstallHeadlessServices(app, data);
    http = &app.services().Set<services::Http>(std::make_unique<RecordingHttp>());
    deployment = &app.services().Set<services::Deployment>(std::make_unique<services::Deployment>());
    deployment->contentUrl = "http://127.0.0.1:1/";
    const std::filesystem::path source = WW_SOURCE_DIR;
    scenes::RegisterScenes(app.scenes(), {source / "assets"});
    for (const char* language : {"english", "hungarian"}) {
      const auto file = services::ReadWholeFile(source / "content/GameFiles/LanguageFiles" /
                                                (std::string(language) + ".xml"));
      // A language file that cannot be read is stored as an empty text; the constructor does not
      // stop.
      storage().Write("/Languages/" + std::string(language) + ".xml", file.value_or(""));
    }
    prefs().SetInt("firstTimeDataDownloaded", 1);
    prefs().SetInt("PrivacyPolicyAccepted", 1);
  }

  services::Storage& storage() { return app.Get<services::Storage>(); }
  services::Prefs& prefs() { return app.Get<services::Prefs>(); }
  ui::Canvas& canvas() { return *app.FindAs<ui::Canvas>(ui::Canvas::kObjectName); }
  template <class T>
  T& Object(const char* name) {
    T* found = app.FindAs<T>(name);
    if (!found) throw std::runtime_error(std::string("no object ") + name);
    return *found;
  }
  template <class T>
  T& Widget(const std::string& name) {
    T* found = canvas().FindAs<T>(name);
    if (!found) throw std::runtime_error("no widget " + name);
    return *found;
  }
  std::string FullPath(const std::string& file) { return storage().FullPath(file)->string(); }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      // Waiting before the frame keeps a test from depending on how fast requests finish in real
      // time.
      http->WaitForAll(services::Http::kMaximumWaitSeconds);
      app.Frame(kFrame);
    }
  }
  // Adding 0.5 rounds to the nearest frame: 1.2 seconds is 72 frames even if the division lands
  // just under 72.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
  // Opens the menu and runs until its texts are in and the loading screen has closed.
  void OpenMenu() {
    app.LoadScene("MainMenu");
    Frames(1);
    // Gives up after 600 frames, ten simulated seconds, without throwing.
    for (int frame = 0; frame < 600 && !app.FindAs<text::Localization>("Localization")->loaded; ++frame)
      Frames(1);
    Seconds(1.2);
  }
  void Click(const std::string& name) {
    ui::Widget* widget = canvas().Find(name);
    if (!widget || !widget->ActiveInHierarchy()) throw std::runtime_error(name + " is not shown");
    canvas().PressWidget(*widget);
    // The press is held across one frame before the release.
    Frames(1);
    canvas().ReleaseWidget(*widget);
    Frames(2);
  }

  // Declaration order matters: data is built from folder, and log from app.
  TempFolder folder;
  std::filesystem::path data;
  core::App app;
  core::LogRecorder log;
  RecordingHttp* http = nullptr;
  services::Deployment* deployment = nullptr;
};

}  // namespace ww::testing
