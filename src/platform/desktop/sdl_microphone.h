// The microphone on SDL2's default capture device; its thread hands samples over under a lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/core/log.h"
#include "platform/services/microphone.h"

namespace ww::desktop {

class SdlMicrophone : public services::Microphone {
 public:
  explicit SdlMicrophone(const core::Log& log);
  ~SdlMicrophone() override;

  // Asks SDL each time, so a microphone plugged in while the game runs is found. SDL's dummy and
  // disk drivers count as no microphone.
  bool Available() const override;
  // Moves what the device recorded since the last frame into the clip.
  void Poll(double unscaledDeltaTime) override;

 protected:
  int OpenDevice(int sampleRate) override;
  void CloseDevice() override;

 private:
  static void Callback(void* self, unsigned char* stream, int length);

  const core::Log& log_;
  bool initialised_ = false;
  unsigned device_ = 0;
  std::mutex mutex_;
  std::vector<std::int16_t> captured_;  // guarded by mutex_
};

}  // namespace ww::desktop
