// The microphone: recording from the default input device into a clip of fixed length.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/core/service.h"
#include "platform/services/audio.h"

namespace ww::services {

// The clip of a recording has its full length (silence) from the start; the samples heard are
// written into it from its beginning as they arrive, in Poll, until End or until it is full.
class Microphone : public core::Service {
 public:
  // Whether there is an input device to record from.
  virtual bool Available() const = 0;
  // Ends any recording, then starts one of lengthSeconds at sampleRate with the device's own
  // channel count. Null when there is no device or it cannot be opened (the backend logs why).
  std::shared_ptr<const AudioClip> Start(int lengthSeconds, int sampleRate);
  void End();
  bool IsRecording() const { return clip_ != nullptr; }

 protected:
  // Opens the default input at sampleRate; its channel count, or 0 when it cannot.
  virtual int OpenDevice(int sampleRate) = 0;
  virtual void CloseDevice() = 0;
  // What the device heard since the last call, interleaved with the channels OpenDevice gave.
  // Samples past the clip's end are dropped, and a full clip ends the recording.
  void Write(std::span<const std::int16_t> samples);

 private:
  std::shared_ptr<AudioClip> clip_;
  std::size_t written_ = 0;
};

}  // namespace ww::services
