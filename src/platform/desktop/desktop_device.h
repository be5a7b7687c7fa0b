// The device on a desktop: battery from SDL's power information, the system language from the
// preferred locales, the screen saver held off while the game keeps the screen awake.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/services/device.h"

namespace ww::desktop {

// The English name of a language by its ISO 639-1 code ("hu" or "hu_HU.UTF-8" → "Hungarian");
// English for codes it does not know.
std::string LanguageName(std::string_view locale);

class DesktopDevice : public services::Device {
 public:
  DesktopDevice(std::filesystem::path dataRoot, const core::Log& log);

  float BatteryLevel() const override;
  std::string DeviceIdentifier() override;
  std::string SystemLanguage() const override;
  void SetKeepAwake(bool keepAwake) override;
  bool KeepAwake() const override { return keepAwake_; }

 private:
  std::filesystem::path dataRoot_;
  const core::Log& log_;
  std::optional<std::string> identifier_;
  bool keepAwake_ = false;
};

}  // namespace ww::desktop
