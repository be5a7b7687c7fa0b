// The room's push-to-talk voice: Opus packets of 20 ms of 48 kHz mono sound, relayed by the
// service to the room's other members with the sender's actor (never back to the sender), under a
// byte rate per actor (32,000 bytes a second by default). Decoding, mixing and playing them is the
// receiver's.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/services/channel.h"

namespace ww::services {

struct VoicePacket {
  int actor = 0;
  std::string_view bytes;  // one Opus packet, valid during the report only
};

class VoiceObserver : public ChannelObserver {
 public:
  virtual void OnVoicePacket(const VoicePacket& packet) { (void)packet; }
};

class Voice : public ChannelService {
 public:
  virtual void AddObserver(VoiceObserver& observer) = 0;
  // Safe inside a report: a removed observer hears nothing more.
  virtual void RemoveObserver(VoiceObserver& observer) = 0;
  // One packet; false when no channel is open or the packet is empty or over kMaximumVoicePacketBytes.
  virtual bool Send(std::string_view packet) = 0;
};

}  // namespace ww::services
