// Filling a fixed-length clip from whatever the input device delivers.
#include "platform/services/microphone.h"

#include <algorithm>

namespace ww::services {

// Records into one shared clip, sized in full by Start; Write fills it from written_ on until it
// is full or End closes the device, and the caller's own share keeps the clip alive after that.
std::shared_ptr<const AudioClip> Microphone::Start(int lengthSeconds, int sampleRate) {
  End();
  if (lengthSeconds <= 0 || sampleRate <= 0) return nullptr;
  const int channels = OpenDevice(sampleRate);
  if (channels <= 0) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->name = "Microphone";
  clip->channels = channels;
  clip->sampleRate = sampleRate;
  // The size counts samples over all channels: 2 seconds at 44100 in stereo make 176400.
  clip->samples.assign(static_cast<std::size_t>(lengthSeconds) * static_cast<std::size_t>(sampleRate) *
                           static_cast<std::size_t>(channels),
                       0);
  clip_ = clip;
  written_ = 0;
  return clip;
}

// Does nothing without a recording, so CloseDevice runs once for each successful Start.
void Microphone::End() {
  if (!clip_) return;
  CloseDevice();
  clip_.reset();
}

void Microphone::Write(std::span<const std::int16_t> samples) {
  if (!clip_) return;
  const std::size_t room = clip_->samples.size() - written_;
  const std::size_t count = std::min(room, samples.size());
  std::copy_n(samples.begin(), count, clip_->samples.begin() + static_cast<std::ptrdiff_t>(written_));
  written_ += count;
  if (written_ == clip_->samples.size()) End();
}

}  // namespace ww::services
