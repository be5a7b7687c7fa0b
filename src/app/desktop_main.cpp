// wordward: the game in a desktop window.
//   wordward [--data DIR] [--assets DIR] [--scene NAME | --showcase] [--fullscreen]
//            [--screenshot FILE.png [--after SECONDS]] [--content-url URL] [--realtime-url URL]
//            [--privacy-url URL] [--terms-url URL] [--test-profiles]
#include <SDL.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/resource_folders.h"
#include "platform/core/app.h"
#include "platform/desktop/desktop_services.h"
#include "platform/desktop/desktop_settings.h"
#include "platform/desktop/front_end.h"
#include "platform/net/channel_client.h"
#include "platform/net/realtime_client.h"
#include "platform/services/deployment.h"
#include "platform/services/file_io.h"
#include "scenes/scenes.h"

namespace {

// A fresh seed per run: the time of start, read from SDL's high-resolution counter.
std::uint64_t StartSeed() {
  // The tick count is widened before the shift, because shifting a 32-bit value by 32 is
  // undefined. It then fills the upper half: 5 ticks become 5 * 2^32, mixed into the counter by
  // XOR.
  return SDL_GetPerformanceCounter() ^ (static_cast<std::uint64_t>(SDL_GetTicks()) << 32);
}

// Builds the app in dependency order: services, deployment addresses, network clients, scenes,
// then the window. Returns 1 if the window does not open, otherwise what the front end's run
// returns.
int RunGame(const ww::desktop::DesktopSettings& settings, const std::filesystem::path& assets) {
  ww::core::App app({StartSeed()});
  ww::desktop::InstallDesktopServices(app, settings.data);
  auto& deployment =
      app.services().Set<ww::services::Deployment>(std::make_unique<ww::services::Deployment>());
  // An empty setting means none was given, so the deployment keeps its own default.
  if (!settings.contentUrl.empty()) deployment.contentUrl = settings.contentUrl;
  if (!settings.realtimeUrl.empty()) deployment.realtimeUrl = settings.realtimeUrl;
  if (!settings.privacyPolicyUrl.empty()) deployment.privacyPolicyUrl = settings.privacyPolicyUrl;
  if (!settings.termsUrl.empty()) deployment.termsUrl = settings.termsUrl;
  deployment.testProfiles = settings.testProfiles;
  ww::net::RealtimeClientOptions realtime;
  // Copied from the deployment, so the overrides above have to be applied first.
  realtime.url = deployment.realtimeUrl;
  app.services().Set<ww::services::Realtime>(std::make_unique<ww::net::RealtimeClient>(realtime, app.log()));
  app.services().Set<ww::services::Chat>(
      std::make_unique<ww::net::ChatClient>(ww::net::ChannelClientOptions{}, app.log()));
  app.services().Set<ww::services::Voice>(
      std::make_unique<ww::net::VoiceClient>(ww::net::ChannelClientOptions{}, app.log()));
  // Scenes are registered before the first load, which looks them up by name.
  ww::scenes::RegisterScenes(app.scenes(), {assets});
  if (!app.LoadScene(settings.scene)) {
    app.log().Line("wordward: no scene '" + settings.scene + "'; opening MainMenu");
    app.LoadScene("MainMenu");
  }
  // Declared after the app it works on, so it is destroyed before it.
  ww::desktop::FrontEnd frontEnd(app);
  ww::desktop::FrontEndOptions options;
  options.window.fullscreen = settings.fullscreen;
  options.screenshot = settings.screenshot;
  options.screenshotAfter = settings.screenshotAfter;
  // Replaces the whole window setting, so a screenshot is taken at 1920 by 1080 even when
  // fullscreen was asked for. It must stay after the fullscreen line, which would otherwise undo
  // part of it.
  if (!settings.screenshot.empty()) options.window = {1920, 1080, false, false};
  if (!frontEnd.Open(options)) return 1;
  return frontEnd.Run();
}

}  // namespace

// Exit codes: 2 for a bad command line or missing resource folders, 0 after the help text,
// otherwise the result of RunGame.
int main(int argc, char** argv) {
  std::string error;
  auto settings = ww::desktop::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!settings) {
    std::cerr << "wordward: " << error << "\n" << ww::desktop::Usage();
    return 2;
  }
  if (settings->help) {
    std::cout << ww::desktop::Usage();
    return 0;
  }
  // A log of its own, since the app and its log do not exist until RunGame.
  ww::core::Log log;
  // The file is looked for after parsing because the command line can name the data folder. If
  // nothing can be read, the settings stay as parsed.
  if (const auto text = ww::services::ReadWholeFile(settings->data / ww::desktop::kSettingsFile)) {
    ww::desktop::ApplySettingsFile(*settings, *text, log);
  }
  const auto folders = ww::app::LocateResourceFolders(argv[0], settings->assets, {}, std::cerr);
  if (!folders) return 2;
  const int result = RunGame(*settings, folders->assets);
  // RunGame has returned by now, so its window and app are already destroyed when SDL shuts down.
  SDL_Quit();
  return result;
}
