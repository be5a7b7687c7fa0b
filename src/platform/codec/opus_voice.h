// Voice frames through Opus: 20 ms of 48 kHz mono 16-bit sound to one packet and back, and a
// concealed frame where a packet never came.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ww::codec {

constexpr int kVoiceSampleRate = 48000;
constexpr std::size_t kVoiceFrameSamples = 960;  // 20 ms

class VoiceEncoder {
 public:
  // Voice at that bit rate (24 kbit/s takes 60 bytes a frame), in packets of at most that size.
  VoiceEncoder(int bitsPerSecond, std::size_t maximumPacketBytes);
  ~VoiceEncoder();
  VoiceEncoder(const VoiceEncoder&) = delete;
  VoiceEncoder& operator=(const VoiceEncoder&) = delete;

  // The packet of exactly kVoiceFrameSamples samples; empty for a frame of another length or when
  // the encoder could not be made.
  std::string Encode(std::span<const std::int16_t> frame);

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::vector<unsigned char> packet_;
};

// One per talker: Opus carries state from packet to packet.
class VoiceDecoder {
 public:
  VoiceDecoder();
  ~VoiceDecoder();
  VoiceDecoder(const VoiceDecoder&) = delete;
  VoiceDecoder& operator=(const VoiceDecoder&) = delete;

  // The frame of a packet; empty for one that is not Opus of this format.
  std::vector<std::int16_t> Decode(std::string_view packet);
  // A frame that stands in for a lost packet, continuing what the packets before it held and
  // fading out over a run of them.
  std::vector<std::int16_t> Conceal();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The strongest frequency of the sound, to about half a hertz between 50 and 4,000 Hz; 0 when it
// is silent (no sample louder than -60 dB of full scale).
double DominantHertz(std::span<const std::int16_t> samples, int sampleRate);

}  // namespace ww::codec
