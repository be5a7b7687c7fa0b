// What the game asks of the device itself: battery, identity, language, keeping the screen on.
#pragma once

#include <string>

#include "platform/core/service.h"

namespace ww::services {

class Device : public core::Service {
 public:
  static constexpr float kBatteryUnknown = -1.0f;

  // 0 (empty) … 1 (full), or kBatteryUnknown where the device has no battery or will not say.
  virtual float BatteryLevel() const = 0;
  // 32 lowercase hex characters (128 random bits), the same on every run over the same data
  // directory. The content server treats it as a secret. Empty only when no identifier could be
  // made or kept, which the backend logs.
  virtual std::string DeviceIdentifier() = 0;
  // The English name of the system language, such as "English" or "Hungarian".
  virtual std::string SystemLanguage() const = 0;
  virtual void SetKeepAwake(bool keepAwake) = 0;
  virtual bool KeepAwake() const = 0;
};

}  // namespace ww::services
