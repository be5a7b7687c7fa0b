// Apps that open the game's scenes over a data folder, with a content server on loopback.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/app.h"
#include "platform/headless/headless_services.h"
#include "platform/services/deployment.h"
#include "recording_http.h"
#include "scenes/scenes.h"
#include "servers/content/content_server.h"
#include "text/dictionary/dictionary_table.h"
#include "text/localization.h"

namespace ww::testing {

// mkdtemp creates the folder and overwrites the six X characters in the buffer with a unique
// ending, so pattern holds the real path when it is returned. Removing the folder is left to the
// caller.
inline std::filesystem::path MakeTempFolder(const char* stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Binary mode keeps line endings and bytes exactly as given. The stream is a temporary, so the
// file is flushed and closed by the time the function returns.
inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Expects complete string elements and inserts them without escaping, so a caller can also pass
// markup; an empty argument gives a valid document without texts.
inline std::string LanguageFile(const std::string& strings) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n" + strings + "</resources>\n";
}

// A device: one App with headless services over its data folder and the game's scenes.
struct Device {
  core::App app;
  // Borrowed: the app's services own the recorder, so this pointer must not be used after the app
  // is gone.
  RecordingHttp* http = nullptr;

  Device(const std::filesystem::path& data, const std::string& contentUrl) {
    headless::InstallHeadlessServices(app, data);
    // Comes after the headless services are installed, so that nothing installed there can take
    // the recorder's place. The content address and the scenes follow, all before a scene is
    // loaded.
    http = &app.services().Set<services::Http>(std::make_unique<RecordingHttp>());
    app.services().Set<services::Deployment>(std::make_unique<services::Deployment>()).contentUrl =
        contentUrl;
    scenes::RegisterScenes(app.scenes(), {std::filesystem::path(WW_SOURCE_DIR) / "assets"});
  }

  // Looked up afresh on each call and may be null, which is why Open tests it before reading
  // loaded.
  text::Localization* localization() {
    return app.FindAs<text::Localization>(text::Localization::kObjectName);
  }

  // Opens the scene and runs frames, waiting for the network before each, until its texts are in.
  bool Open(const char* scene, int maxFrames = 2000) {
    app.LoadScene(scene);
    app.Frame(1.0 / 60);
    // The limit counts frames, not real time: 2000 steps of 1/60 s are about 33 seconds of game
    // time. Running out gives false, so a scene whose texts never arrive fails its test instead of
    // hanging.
    for (int frame = 0; frame < maxFrames; ++frame) {
      http->WaitForAll(services::Http::kMaximumWaitSeconds);
      app.Frame(1.0 / 60);
      if (localization() && localization()->loaded) return true;
    }
    return false;
  }
};

// A content folder with both language files and every word list, served on loopback.
class ContentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root = MakeTempFolder("ww-content");
    content = root / "content";
    WriteLanguage("english", "<string name=\"RestartButton\">Restart</string>\n");
    WriteLanguage("hungarian", "<string name=\"RestartButton\">Újra</string>\n");
    // Each list ends with its own dictionary's name, so a test can tell from the words which list
    // a device received.
    for (std::string_view name : text::kDictionaryNames) WriteList(name, "alma\nkörte\n" + std::string(name));
    // Starts last, when the files it serves are in place.
    StartServer();
  }
  void TearDown() override {
    // The server is null if set-up stopped before creating it. It is stopped before its folder is
    // deleted so that it does not go on serving files that are vanishing.
    if (server) server->Stop();
    std::filesystem::remove_all(root);
  }
  void StartServer() {
    content::ServerSettings settings;
    settings.contentDir = content;
    settings.dataDir = root / "server-data";
    // Port 0 lets the system pick a free port, so tests can run side by side; the actual address
    // comes from baseUrl() once the server has started.
    settings.port = 0;
    server = std::make_unique<content::ContentServer>(settings, [](std::string_view) {});
    ASSERT_TRUE(server->Start());
  }
  void WriteLanguage(const std::string& language, const std::string& strings) {
    WriteFile(content / "GameFiles/LanguageFiles" / (language + ".xml"), LanguageFile(strings));
  }
  void WriteList(std::string_view name, const std::string& words) {
    WriteFile(content / "GameFiles/Wordlists" / (std::string(name) + ".txt"), words);
  }
  // Devices given the same folder name share one data folder, so a second one starts from what the
  // first stored there; another name gives a fresh device. The server must exist, since its
  // address is read here.
  std::unique_ptr<Device> NewDevice(const std::string& folder = "device") {
    return std::make_unique<Device>(root / folder, server->baseUrl());
  }

  std::filesystem::path root;
  std::filesystem::path content;
  std::unique_ptr<content::ContentServer> server;
};

}  // namespace ww::testing
