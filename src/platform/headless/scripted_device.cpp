// The scripted device: fixed answers, except the identifier, which is real and persistent.
#include "platform/headless/scripted_device.h"

#include <algorithm>

#include "platform/headless/device_identifier.h"

namespace ww::headless {

ScriptedDevice::ScriptedDevice(std::filesystem::path dataRoot, const core::Log& log)
    : dataRoot_(std::move(dataRoot)), log_(log) {}

std::string ScriptedDevice::DeviceIdentifier() {
  if (!identifier_) {
    identifier_ = LoadOrCreateDeviceIdentifier(dataRoot_);
    if (!identifier_) {
      log_.Line("device: no identifier could be made or kept in " + dataRoot_.string());
      return {};
    }
  }
  return *identifier_;
}

void ScriptedDevice::SetBatteryLevel(float level) {
  battery_ = level >= 0 ? std::min(level, 1.0f) : kBatteryUnknown;
}

}  // namespace ww::headless
