// The scenario runner's online commands: `device NAME` and `realtime start`.
#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/script/scenario_runner.h"
#include "platform/services/chat.h"
#include "platform/services/realtime/realtime.h"
#include "platform/services/voice.h"

namespace ww::script {
namespace {

// As long as a headless frame waits for the network.
constexpr double kNetworkWaitSeconds = 10;

// The devices of a script by name; the App the runner started with is the first one named.
struct Devices {
  explicit Devices(core::App& app) : first(app) {}
  std::vector<core::App*> All() const {
    std::vector<core::App*> all{&first};
    for (const auto& device : owned) all.push_back(device.get());
    return all;
  }
  core::App& first;
  std::map<std::string, core::App*, std::less<>> byName;
  std::vector<std::unique_ptr<core::App>> owned;
  bool realtimeStarted = false;
};

bool IsDeviceName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_';
  });
}

template <class Service>
void WaitForReplies(core::App& device) {
  if (auto* service = device.services().template Find<Service>())
    service->WaitForReplies(kNetworkWaitSeconds);
}

// Everything any device sent, to its room or on the room's chat and voice, has been handled by the
// service, and what that handling sent to each device has reached it: the next lines see the same
// room whichever device they drive.
void SettleNetwork(const std::vector<core::App*>& devices) {
  for (int round = 0; round < 2; ++round) {
    for (core::App* device : devices) {
      WaitForReplies<services::Realtime>(*device);
      WaitForReplies<services::Chat>(*device);
      WaitForReplies<services::Voice>(*device);
    }
  }
}

}  // namespace

void ScenarioRunner::AddOnlineCommands() {
  auto devices = std::make_shared<Devices>(*app_);
  AddCommand("device", 1, 1, [this, devices](const Command& c) {
    const std::string& name = c.words[1].text;
    if (!IsDeviceName(name)) return Outcome::Bad("a device name holds letters, digits, - and _ only");
    SettleNetwork(devices->All());
    if (devices->byName.empty()) devices->byName[name] = app_;
    if (auto it = devices->byName.find(name); it != devices->byName.end()) {
      SetApp(*it->second);
      return Outcome::Ok();
    }
    if (!makeDevice) return Outcome::Bad("this program cannot make further devices");
    std::unique_ptr<core::App> device = makeDevice(name);
    if (!device) return Outcome::Failed("device " + name + " could not be made");
    device->skipCutscenes = true;
    devices->byName[name] = device.get();
    SetApp(*device);
    devices->owned.push_back(std::move(device));
    return Outcome::Ok();
  });
  AddCommand("realtime", 1, 1, [this, devices](const Command& c) {
    if (c.words[1].text != "start") return Outcome::Bad("realtime takes start");
    if (!startRealtime) return Outcome::Bad("this program cannot start a realtime service");
    if (devices->realtimeStarted) return Outcome::Bad("the realtime service is already running");
    devices->realtimeStarted = true;
    return startRealtime(devices->All());
  });
}

}  // namespace ww::script
