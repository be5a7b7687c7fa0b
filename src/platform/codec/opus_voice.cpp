// libopus in its voice mode, and the spectral peak that tells which tone a sound carries.
#include "platform/codec/opus_voice.h"

#include <opus.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ww::codec {

namespace {

constexpr std::int16_t kSilence = 32;  // -60 dB of full scale

// The power of one frequency in the samples (Goertzel's recurrence).
double PowerAt(std::span<const std::int16_t> samples, int sampleRate, double hertz) {
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * hertz / sampleRate);
  double previous = 0;
  double beforePrevious = 0;
  for (const std::int16_t sample : samples) {
    const double current = sample + coefficient * previous - beforePrevious;
    beforePrevious = previous;
    previous = current;
  }
  return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

// The strongest of the frequencies from `low` to `high` in steps of `step`.
double Strongest(std::span<const std::int16_t> samples, int sampleRate, double low, double high,
                 double step) {
  double best = low;
  double bestPower = -1;
  for (double hertz = low; hertz <= high; hertz += step) {
    const double power = PowerAt(samples, sampleRate, hertz);
    if (power > bestPower) {
      best = hertz;
      bestPower = power;
    }
  }
  return best;
}

}  // namespace

struct VoiceEncoder::State {
  OpusEncoder* encoder = nullptr;
  ~State() { opus_encoder_destroy(encoder); }
};

VoiceEncoder::VoiceEncoder(int bitsPerSecond, std::size_t maximumPacketBytes)
    : state_(std::make_unique<State>()), packet_(maximumPacketBytes) {
  int error = OPUS_OK;
  state_->encoder = opus_encoder_create(kVoiceSampleRate, 1, OPUS_APPLICATION_VOIP, &error);
  if (error != OPUS_OK) state_->encoder = nullptr;
  if (state_->encoder) opus_encoder_ctl(state_->encoder, OPUS_SET_BITRATE(bitsPerSecond));
}

VoiceEncoder::~VoiceEncoder() = default;

std::string VoiceEncoder::Encode(std::span<const std::int16_t> frame) {
  if (!state_->encoder || frame.size() != kVoiceFrameSamples) return {};
  const opus_int32 bytes = opus_encode(state_->encoder, frame.data(), static_cast<int>(frame.size()),
                                       packet_.data(), static_cast<opus_int32>(packet_.size()));
  if (bytes <= 0) return {};
  return std::string(reinterpret_cast<const char*>(packet_.data()), static_cast<std::size_t>(bytes));
}

struct VoiceDecoder::State {
  OpusDecoder* decoder = nullptr;
  ~State() { opus_decoder_destroy(decoder); }
  // `packet` null asks for a concealed frame.
  std::vector<std::int16_t> Decode(const unsigned char* packet, opus_int32 bytes) {
    if (!decoder) return {};
    std::vector<std::int16_t> frame(kVoiceFrameSamples);
    const int samples = opus_decode(decoder, packet, bytes, frame.data(), static_cast<int>(frame.size()), 0);
    if (samples <= 0) return {};
    frame.resize(static_cast<std::size_t>(samples));
    return frame;
  }
};

VoiceDecoder::VoiceDecoder() : state_(std::make_unique<State>()) {
  int error = OPUS_OK;
  state_->decoder = opus_decoder_create(kVoiceSampleRate, 1, &error);
  if (error != OPUS_OK) state_->decoder = nullptr;
}

VoiceDecoder::~VoiceDecoder() = default;

std::vector<std::int16_t> VoiceDecoder::Decode(std::string_view packet) {
  // An empty packet would ask libopus for a concealed frame.
  if (packet.empty()) return {};
  return state_->Decode(reinterpret_cast<const unsigned char*>(packet.data()),
                        static_cast<opus_int32>(packet.size()));
}

std::vector<std::int16_t> VoiceDecoder::Conceal() { return state_->Decode(nullptr, 0); }

// A coarse scan in 10 Hz steps, then 0.5 Hz steps around its peak.
double DominantHertz(std::span<const std::int16_t> samples, int sampleRate) {
  const bool silent = std::all_of(samples.begin(), samples.end(),
                                  [](std::int16_t s) { return s < kSilence && s > -kSilence; });
  if (silent || sampleRate <= 0) return 0;
  const double coarse = Strongest(samples, sampleRate, 50, 4000, 10);
  return Strongest(samples, sampleRate, std::max(50.0, coarse - 10), coarse + 10, 0.5);
}

}  // namespace ww::codec
