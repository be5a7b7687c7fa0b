// wordward-script: runs a scenario script against the game on headless backends.
//   wordward-script [--data DIR] [--assets DIR] [--content DIR] [--test-profiles] SCRIPT.wws
// Standard output holds only what the script prints; the game's log goes to standard error.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/content_source.h"
#include "app/resource_folders.h"
#include "platform/core/app.h"
#include "platform/headless/headless_services.h"
#include "platform/net/channel_client.h"
#include "platform/net/curl_http_client.h"
#include "platform/net/realtime_client.h"
#include "platform/script/scenario_runner.h"
#include "platform/services/deployment.h"
#include "platform/shaping/typesetter.h"
#include "scenes/scenes.h"
#include "servers/realtime/realtime_server.h"
#include "table/script/table_commands.h"

namespace {

struct Options {
  std::filesystem::path script;
  std::filesystem::path data;
  std::filesystem::path assets;
  std::filesystem::path content;
  bool help = false;
  bool testProfiles = false;
};

constexpr const char* kUsage =
    "usage: wordward-script [--data DIR] [--assets DIR] [--content DIR] [--test-profiles] SCRIPT.wws\n";

std::filesystem::path* FolderOption(Options& options, const std::string& flag) {
  if (flag == "--data") return &options.data;
  if (flag == "--assets") return &options.assets;
  if (flag == "--content") return &options.content;
  return nullptr;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      options.help = true;
      return true;
    }
    if (arg == "--test-profiles") {
      options.testProfiles = true;
    } else if (auto* folder = FolderOption(options, arg); folder && i + 1 < argc) {
      *folder = argv[++i];
    } else if (!arg.starts_with("--") && options.script.empty()) {
      options.script = arg;
    } else {
      return false;
    }
  }
  return !options.script.empty();
}

// A fresh folder per run, so that scripts never see each other's state.
std::filesystem::path MakeTemporaryDataFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "wordward-script-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

// One device: the headless services over its own data folder, the network clients and the scenes.
void SetUpDevice(ww::core::App& app, const std::filesystem::path& data, const std::filesystem::path& assets,
                 bool testProfiles) {
  ww::headless::InstallHeadlessServices(app, data);
  app.services().Set<ww::services::Http>(std::make_unique<ww::net::CurlHttpClient>());
  app.services().Set<ww::services::Deployment>(std::make_unique<ww::services::Deployment>()).testProfiles =
      testProfiles;
  ww::shaping::InstallTypesetter(app);
  ww::scenes::RegisterScenes(app.scenes(), {assets});
}

// The realtime service of `realtime start`, in this process on a free loopback port.
struct RealtimeService {
  ww::script::Outcome Start(const std::vector<ww::core::App*>& devices) {
    ww::realtime::ServerSettings settings;
    settings.port = 0;
    // Headless frames run far faster than real time, and so do the calls a game sends per frame.
    settings.messagesPerSecond = settings.messageBurst = 1 << 20;
    server = std::make_unique<ww::realtime::RealtimeServer>(settings, ww::server::StandardErrorLog());
    if (!server->Start()) return ww::script::Outcome::Failed("the realtime service did not start");
    for (ww::core::App* device : devices) Use(*device);
    return ww::script::Outcome::Ok();
  }
  // Points the device at the service, its rooms and their chat and voice; its frames then wait for
  // the service's answers.
  void Use(ww::core::App& device) const {
    auto& deployment = device.Get<ww::services::Deployment>();
    deployment.realtimeUrl = server->url();
    ww::net::RealtimeClientOptions options;
    options.url = deployment.realtimeUrl;
    options.settleBeforePoll = true;
    device.services().Set<ww::services::Realtime>(
        std::make_unique<ww::net::RealtimeClient>(options, device.log()));
    ww::net::ChannelClientOptions channels;
    channels.settleBeforePoll = true;
    device.services().Set<ww::services::Chat>(std::make_unique<ww::net::ChatClient>(channels, device.log()));
    device.services().Set<ww::services::Voice>(
        std::make_unique<ww::net::VoiceClient>(channels, device.log()));
  }
  std::unique_ptr<ww::realtime::RealtimeServer> server;
};

int RunScript(const Options& options, const std::filesystem::path& data,
              const ww::app::ResourceFolders& folders) {
  std::ifstream in(options.script, std::ios::binary);
  if (!in) {
    std::cerr << options.script.string() << ": cannot read\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  const auto& assets = folders.assets;
  RealtimeService realtime;
  ww::core::App app;
  SetUpDevice(app, data, assets, options.testProfiles);
  ww::script::ScenarioRunner runner(app, std::cout, std::cerr);
  ww::table::AddTableCommands(runner);
  runner.SetScriptFolder(std::filesystem::absolute(options.script).parent_path());
  runner.makeDevice = [&](const std::string& name) {
    auto device = std::make_unique<ww::core::App>();
    SetUpDevice(*device, data / "devices" / name, assets, options.testProfiles);
    if (realtime.server) realtime.Use(*device);
    return device;
  };
  runner.startRealtime = [&](const std::vector<ww::core::App*>& devices) { return realtime.Start(devices); };
  ww::app::ContentSource content(runner, folders.content);
  return runner.Run(text.str(), options.script.filename().string());
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << kUsage << "Runs SCRIPT.wws against the game on headless backends; see README.md.\n";
    return 0;
  }
  const auto folders = ww::app::LocateResourceFolders(argv[0], options.assets, options.content, std::cerr);
  if (!folders) return 2;
  const bool temporary = options.data.empty();
  const std::filesystem::path data = temporary ? MakeTemporaryDataFolder() : options.data;
  if (data.empty()) {
    std::cerr << "wordward-script: cannot make a data folder\n";
    return 2;
  }
  const int result = RunScript(options, data, *folders);
  std::error_code ignored;
  if (temporary) std::filesystem::remove_all(data, ignored);
  return result;
}
