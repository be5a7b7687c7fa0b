// Voice through Opus: a tone comes out at its frequency, loss is concealed, and frames of the
// wrong length or bytes that are no packet give nothing.
#include "platform/codec/opus_voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ww::codec {
namespace {

// Sends generated sine tones through a VoiceEncoder and a VoiceDecoder and judges the result by
// frame length, dominant frequency and peak, since a lossy codec does not return the same samples.
// Tone makes a whole number of frames and Frame cuts them out one at a time. The frames go through
// in order, because both ends carry state from one frame to the next. Concealment builds on that
// state, so its test decodes real speech-length audio before it drops anything.
constexpr std::size_t kPacketBytes = 400;

// `frames` frames of a sine at that frequency and level, as the synthetic microphone makes it.
std::vector<std::int16_t> Tone(double hertz, std::size_t frames, double level = 8000) {
  std::vector<std::int16_t> samples(frames * kVoiceFrameSamples);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(std::lround(
        level * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / kVoiceSampleRate)));
  return samples;
}

// The span points into samples, so the vector must outlive it. index must be below the number of
// whole frames; subspan does not check its range.
std::span<const std::int16_t> Frame(const std::vector<std::int16_t>& samples, std::size_t index) {
  return std::span(samples).subspan(index * kVoiceFrameSamples, kVoiceFrameSamples);
}

int Peak(const std::vector<std::int16_t>& samples) {
  int peak = 0;
  // As an int, the lowest sample -32768 has the magnitude 32768, which an int16_t could not hold.
  // An empty vector gives 0.
  for (const std::int16_t sample : samples) peak = std::max(peak, std::abs(static_cast<int>(sample)));
  return peak;
}

// The last half second of what came out.
double HertzOfLastHalfSecond(const std::vector<std::int16_t>& played) {
  const std::size_t half = kVoiceSampleRate / 2;
  // std::min guards short input, because last() with a count above the span's size is undefined.
  // Measuring only the end leaves out the codec's start-up.
  return DominantHertz(std::span(played).last(std::min(half, played.size())), kVoiceSampleRate);
}

TEST(OpusVoiceTest, TheToneComesOutAtItsFrequency) {
  for (const double hertz : {440.0, 1000.0}) {
    // A new pair for each frequency, so nothing of the first tone lingers in the second.
    VoiceEncoder encoder(24000, kPacketBytes);
    VoiceDecoder decoder;
    const auto tone = Tone(hertz, 50);
    std::vector<std::int16_t> played;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < 50; ++i) {
      const std::string packet = encoder.Encode(Frame(tone, i));
      ASSERT_FALSE(packet.empty()) << i;
      bytes += packet.size();
      const auto frame = decoder.Decode(packet);
      ASSERT_EQ(frame.size(), kVoiceFrameSamples);
      played.insert(played.end(), frame.begin(), frame.end());
    }
    // 50 frames at 60 bytes come to 3000; the limit of 75 leaves a quarter on top for a varying
    // packet size.
    EXPECT_LE(bytes / 50, 75u) << "24 kbit/s is 60 bytes a frame on average";
    EXPECT_NEAR(HertzOfLastHalfSecond(played), hertz, 3) << hertz;
  }
}

TEST(OpusVoiceTest, ALostPacketIsConcealedAndFadesOut) {
  VoiceEncoder encoder(24000, kPacketBytes);
  VoiceDecoder decoder;
  const auto tone = Tone(440, 25);
  // The decoded samples are dropped here; the calls only give the decoder a tone to continue from.
  for (std::size_t i = 0; i < 25; ++i) decoder.Decode(encoder.Encode(Frame(tone, i)));
  const auto concealed = decoder.Conceal();
  ASSERT_EQ(concealed.size(), kVoiceFrameSamples);
  EXPECT_NEAR(DominantHertz(concealed, kVoiceSampleRate), 440, 5)
      << "the first lost frame goes on with the tone";
  std::vector<std::int16_t> later;
  // Each pass overwrites later, so it ends up holding the 26th concealed frame in a row, counting
  // the one above.
  for (int i = 0; i < 25; ++i) later = decoder.Conceal();
  EXPECT_LT(Peak(later), Peak(concealed) / 4) << "half a second of loss has faded";
}

TEST(OpusVoiceTest, WhatIsNoFrameOrNoPacketGivesNothing) {
  VoiceEncoder encoder(24000, kPacketBytes);
  const auto tone = Tone(440, 2);
  // One sample too few and one too many: the encoder takes exactly one frame and neither pads nor
  // cuts.
  EXPECT_TRUE(encoder.Encode(std::span(tone).first(kVoiceFrameSamples - 1)).empty());
  EXPECT_TRUE(encoder.Encode(std::span(tone).first(kVoiceFrameSamples + 1)).empty());
  VoiceDecoder decoder;
  EXPECT_TRUE(decoder.Decode("").empty());
  // A code-3 packet (TOC byte 0b00000011) that claims no frames is not Opus.
  EXPECT_TRUE(decoder.Decode(std::string("\x03\x00", 2)).empty());
  EXPECT_EQ(decoder.Decode(encoder.Encode(std::span(tone).first(kVoiceFrameSamples))).size(),
            kVoiceFrameSamples)
      << "a refused packet leaves the decoder working";
}

TEST(OpusVoiceTest, SilenceHasNoDominantFrequency) {
  // A constant level of 20 has no oscillation to find, and the answer for that is 0. The tone at
  // level 100 below shows that a faint signal is still measured.
  const std::vector<std::int16_t> quiet(kVoiceSampleRate / 2, 20);
  EXPECT_EQ(DominantHertz(quiet, kVoiceSampleRate), 0);
  EXPECT_NEAR(DominantHertz(Tone(250, 25, 100), kVoiceSampleRate), 250, 1);
}

}  // namespace
}  // namespace ww::codec
