// Play position and state of audio sources, independent of any sound output.
#include "platform/services/audio.h"

#include <algorithm>
#include <cmath>

namespace ww::services {

// Works out where a sound stands in its clip by arithmetic on seconds. Play, Pause and Stop set
// the state that Advance acts on, and both a new clip and the end of an unlooped one go through
// Stop. Positions are held against Length: 88200 samples in 2 channels at 44100 Hz last 1 s.
std::size_t AudioClip::FrameCount() const {
  return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
}

double AudioClip::Length() const {
  if (sampleRate <= 0) return 0;
  return static_cast<double>(FrameCount()) / sampleRate;
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  clip_ = std::move(clip);
  Stop();
}

void AudioSource::Play() {
  if (!clip_) return;
  // Only a playing source rewinds; a paused one keeps its position and resumes.
  if (state_ == State::Playing) time_ = 0;
  state_ = State::Playing;
  ++plays_;
}

void AudioSource::Stop() {
  state_ = State::Stopped;
  time_ = 0;
}

void AudioSource::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::SetVolume(float volume) {
  // Written so that NaN also lands on 0.
  volume_ = volume > 0 ? std::min(volume, 1.0f) : 0.0f;
}

void AudioSource::SetTime(double seconds) {
  const double length = clip_ ? clip_->Length() : 0;
  time_ = seconds > 0 ? std::min(seconds, length) : 0;
}

void AudioSource::Advance(double seconds) {
  // The negated test turns away NaN along with zero and negative steps.
  if (state_ != State::Playing || !(seconds > 0)) return;
  const double length = clip_ ? clip_->Length() : 0;
  time_ += seconds;
  if (time_ < length) return;
  if (loop_ && length > 0) {
    // The overshoot is kept: in a 2 s clip, 1.5 s plus a step of 1 s lands on 0.5 s.
    time_ = std::fmod(time_, length);
  } else {
    Stop();
  }
}

void AudioSource::Reflect(core::Fields& fields) const {
  fields.AddValue("clip", clip_ ? core::Value{clip_->name} : core::Value{})
      .Add("playing", IsPlaying())
      .Add("time", time_)
      .Add("loop", loop_)
      .Add("volume", volume_)
      .Add("plays", plays_);
}

std::shared_ptr<AudioSource> Audio::CreateSource() {
  auto source = std::make_shared<AudioSource>();
  sources_.push_back(source);
  return source;
}

}  // namespace ww::services
