// Mixes the game's sounds into an output buffer: resampled to the output rate, scaled by volume,
// looped or ended at the clip's end. The game's sources live on the main thread and the output
// pulls from another, so the mix works on voices, copies that Poll keeps in step under a lock.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/services/audio.h"

namespace ww::desktop {

struct Voice {
  std::shared_ptr<const services::AudioClip> clip;
  double time = 0;  // seconds into the clip
  float volume = 1;
  bool loop = false;
  bool playing = false;
  bool ended = false;  // reached the end of a clip that does not loop
};

// Adds every playing voice into out (interleaved, channels per frame, silence expected before)
// and moves them on by the buffer's length; the sum is clamped to -1 … 1.
void Mix(std::span<Voice* const> voices, std::span<float> out, int channels, int sampleRate);

// The audio service for an output that pulls samples (a sound device's thread calls Render).
// The game side is the truth for what plays; the output side for how far it got.
class MixingAudio : public services::Audio {
 public:
  MixingAudio(int channels, int sampleRate) : channels_(channels), sampleRate_(sampleRate) {}

  void Poll(double unscaledDeltaTime) override;
  // Any thread: fills out (interleaved float) with the next stretch of the mix.
  void Render(std::span<float> out);

  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }

 protected:
  // Off, the output is gone and sources keep time by the frame clock alone.
  bool mixing_ = true;

 private:
  // What Poll last wrote into a source, to tell the game's changes (play, stop, seek) from ours.
  struct Seen {
    services::AudioSource::State state = services::AudioSource::State::Stopped;
    double time = -1;
    const services::AudioClip* clip = nullptr;
  };

  static void Sync(services::AudioSource& source, Voice& voice, Seen& seen);

  int channels_;
  int sampleRate_;
  std::mutex mutex_;  // guards voices_
  std::map<const services::AudioSource*, Voice> voices_;
  std::map<const services::AudioSource*, Seen> seen_;
};

}  // namespace ww::desktop
