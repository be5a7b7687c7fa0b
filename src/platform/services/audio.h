// Sound clips, the sources that play them, and the service that keeps every source moving.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/reflect.h"
#include "platform/core/service.h"

namespace ww::services {

struct AudioClip {
  std::string name;
  int channels = 1;
  int sampleRate = 44100;
  std::vector<std::int16_t> samples;  // interleaved, channels per frame

  std::size_t FrameCount() const;
  // Seconds; 0 for a clip without frames or with a bad format.
  double Length() const;
};

// The playing state of one sound; the Audio backend advances it, and a mixing backend reads it.
// Scripts read it too: which clip it holds, whether it plays, and how often it was started, so a
// sound that cannot be heard (the headless backend) can still be checked.
class AudioSource : public core::Reflectable {
 public:
  enum class State { Stopped, Playing, Paused };

  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  // A new clip stops the source and rewinds it.
  void SetClip(std::shared_ptr<const AudioClip> clip);

  // Plays from the current position; a source already playing starts again from the beginning.
  // Does nothing without a clip.
  void Play();
  // Stops and rewinds.
  void Stop();
  // Stops where it is; the next Play goes on from there.
  void Pause();
  bool IsPlaying() const { return state_ == State::Playing; }
  State state() const { return state_; }

  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  float volume() const { return volume_; }
  // Clamped to 0 … 1.
  void SetVolume(float volume);
  // The play position in seconds.
  double time() const { return time_; }
  // Clamped to the clip: 0 … its length.
  void SetTime(double seconds);

  // Moves a playing source on by seconds of real time: at the clip's end a looping source wraps
  // and any other stops and rewinds.
  void Advance(double seconds);

  // How many times Play started the source with a clip.
  int plays() const { return plays_; }

  void Reflect(core::Fields& fields) const override;

 private:
  std::shared_ptr<const AudioClip> clip_;
  State state_ = State::Stopped;
  bool loop_ = false;
  float volume_ = 1.0f;
  double time_ = 0;
  int plays_ = 0;
};

// Hands out sources and keeps only weak references: a source lives as long as the game holds it.
// Backends advance the live sources in Poll, by ear (mixing) or by the clock alone.
class Audio : public core::Service {
 public:
  std::shared_ptr<AudioSource> CreateSource();

 protected:
  Audio() = default;

  // Calls visit on every live source in creation order and forgets the ones the game dropped.
  template <class Visit>
  void ForEachSource(Visit&& visit) {
    std::erase_if(sources_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : sources_) {
      if (auto source = weak.lock()) visit(*source);
    }
  }

 private:
  std::vector<std::weak_ptr<AudioSource>> sources_;
};

}  // namespace ww::services
