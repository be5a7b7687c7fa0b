// A device whose battery and system language are whatever the test or script says.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/log.h"
#include "platform/services/device.h"

namespace ww::headless {

class ScriptedDevice : public services::Device {
 public:
  // The identifier is kept in dataRoot, made on first request; failures go to log.
  ScriptedDevice(std::filesystem::path dataRoot, const core::Log& log);

  float BatteryLevel() const override { return battery_; }
  std::string DeviceIdentifier() override;
  std::string SystemLanguage() const override { return language_; }
  void SetKeepAwake(bool keepAwake) override { keepAwake_ = keepAwake; }
  bool KeepAwake() const override { return keepAwake_; }

  // Above 1 reads as full; any negative level (or NaN) as unknown.
  void SetBatteryLevel(float level);
  void SetSystemLanguage(std::string language) { language_ = std::move(language); }

 private:
  std::filesystem::path dataRoot_;
  const core::Log& log_;
  std::optional<std::string> identifier_;
  float battery_ = kBatteryUnknown;
  std::string language_ = "English";
  bool keepAwake_ = false;
};

}  // namespace ww::headless
