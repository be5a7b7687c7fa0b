// Linear interpolation between the clip's frames is enough for the game's short effects.
#include "platform/desktop/mixer.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace ww::desktop {
namespace {

float Sample(const services::AudioClip& clip, std::size_t frame, int channel) {
  // An output channel the clip lacks takes its last one, so a mono clip is heard on both sides of
  // a stereo output.
  const int source = std::min(channel, clip.channels - 1);
  return clip.samples[frame * static_cast<std::size_t>(clip.channels) + static_cast<std::size_t>(source)] /
         32768.0f;
}

// Adds the voice to what out already holds, resampling from the clip's rate, and leaves its time
// ready for the next block.
void MixVoice(Voice& voice, std::span<float> out, int channels, int sampleRate) {
  const services::AudioClip& clip = *voice.clip;
  const std::size_t frames = clip.FrameCount();
  // An empty clip ends at once, even when looping, since wrapping by zero frames has no result.
  if (frames == 0 || clip.sampleRate <= 0) {
    voice.playing = false;
    voice.ended = true;
    return;
  }
  // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz output advances by 0.5.
  const double step = static_cast<double>(clip.sampleRate) / sampleRate;
  double position = voice.time * clip.sampleRate;
  const std::size_t outFrames = out.size() / static_cast<std::size_t>(channels);
  for (std::size_t i = 0; i < outFrames; ++i) {
    if (position >= static_cast<double>(frames)) {
      if (!voice.loop) {
        voice.playing = false;
        voice.ended = true;
        // Rewinds and leaves the rest of the block untouched, so the other voices there remain.
        voice.time = 0;
        return;
      }
      // Keeps the part beyond the end, so loops do not drift: with 100 frames, 100.5 becomes 0.5.
      position = std::fmod(position, static_cast<double>(frames));
    }
    const auto frame = static_cast<std::size_t>(position);
    // After the last frame a loop blends towards the first, for a seamless join, while a single
    // play holds the last frame.
    const auto next = frame + 1 < frames ? frame + 1 : (voice.loop ? 0 : frame);
    const auto blend = static_cast<float>(position - static_cast<double>(frame));
    for (int c = 0; c < channels; ++c) {
      const float value = Sample(clip, frame, c) * (1 - blend) + Sample(clip, next, c) * blend;
      out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] += value * voice.volume;
    }
    position += step;
  }
  voice.time = position / clip.sampleRate;
}

}  // namespace

void Mix(std::span<Voice* const> voices, std::span<float> out, int channels, int sampleRate) {
  if (channels <= 0 || sampleRate <= 0) return;
  for (Voice* voice : voices) {
    if (voice->playing && voice->clip && voice->clip->channels > 0)
      MixVoice(*voice, out, channels, sampleRate);
  }
  // Clamped once after all voices are added: two at 0.8 sum to 1.6 and come out as 1.
  for (float& sample : out) sample = std::clamp(sample, -1.0f, 1.0f);
}

void MixingAudio::Render(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  std::vector<Voice*> voices;
  // Held through the mixing, because the pointers refer into voices_, which Poll alters under the
  // same lock.
  std::lock_guard lock(mutex_);
  voices.reserve(voices_.size());
  for (auto& [source, voice] : voices_) voices.push_back(&voice);
  Mix(voices, out, channels_, sampleRate_);
}

void MixingAudio::Sync(services::AudioSource& source, Voice& voice, Seen& seen) {
  // Any difference from the last snapshot must come from outside Sync, and then the source
  // overrides the voice. Otherwise the voice leads: its end stops the source, or its time is
  // copied there.
  const bool changedByGame =
      source.state() != seen.state || source.time() != seen.time || source.clip().get() != seen.clip;
  if (changedByGame) {
    voice = {source.clip(), source.time(), source.volume(), source.loop(), source.IsPlaying(), false};
  } else if (voice.ended) {
    source.Stop();
    voice.ended = false;
  } else if (source.IsPlaying()) {
    source.SetTime(voice.time);
  }
  voice.volume = source.volume();
  voice.loop = source.loop();
  // Taken last, so the time or stop written above is not mistaken for a change by the game in the
  // next Poll.
  seen = {source.state(), source.time(), source.clip().get()};
}

void MixingAudio::Poll(double unscaledDeltaTime) {
  // With no mixing to move the voices on, the sources' clocks are advanced by the elapsed time.
  if (!mixing_) {
    ForEachSource([unscaledDeltaTime](services::AudioSource& source) { source.Advance(unscaledDeltaTime); });
    return;
  }
  std::set<const services::AudioSource*> live;
  std::lock_guard lock(mutex_);
  ForEachSource([&](services::AudioSource& source) {
    live.insert(&source);
    Sync(source, voices_[&source], seen_[&source]);
  });
  // Entries are keyed by address, so those of vanished sources must go before a new source can
  // reuse one; the old pointers are only compared, not followed.
  std::erase_if(voices_, [&](const auto& entry) { return !live.contains(entry.first); });
  std::erase_if(seen_, [&](const auto& entry) { return !live.contains(entry.first); });
}

}  // namespace ww::desktop
