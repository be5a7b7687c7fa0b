// The chat and voice channels of one room: each member's connection to either, the nickname
// stamped on what it sends, the per-actor limits, and the fan-out. Nothing said is kept.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/services/realtime/wire.h"
#include "servers/realtime/channel_limits.h"
#include "servers/realtime/peer.h"
#include "servers/realtime/settings.h"

namespace ww::realtime {

enum class Channel { kChat, kVoice };

class ChannelMembers {
 public:
  explicit ChannelMembers(const ServerSettings& limits) : limits_(limits) {}
  ChannelMembers(const ChannelMembers&) = delete;
  ChannelMembers& operator=(const ChannelMembers&) = delete;

  // The actor's connection to that channel from now on; one it had there before is closed.
  void Seat(Channel channel, int actor, const std::string& nickname, Peer& peer);
  // The connection has ended.
  void Unseat(Channel channel, int actor, const Peer& peer);
  // The actor has left the room: its connections are closed, and it is heard no more.
  void CutOff(int actor);
  void CutOffAll();

  // An error for the sender, or nullopt when it was delivered.
  using Outcome = std::optional<services::wire::Error>;
  // To every member on the chat channel, the sender included.
  Outcome Publish(int actor, const Peer& peer, std::string&& text, ChannelClock::time_point now);
  // To every other member on the voice channel.
  Outcome Speak(int actor, const Peer& peer, services::wire::Bytes&& packet, ChannelClock::time_point now);

 private:
  struct Member {
    Member(const ServerSettings& limits, std::string name);
    Peer* chat = nullptr;
    Peer* voice = nullptr;
    std::string nickname;
    MessageWindow messages;
    ByteBudget voiceBytes;
    bool voiceRefused = false;  // the last packet was over the byte rate
  };

  // The member whose connection to that channel this is, or null.
  Member* Seated(Channel channel, int actor, const Peer& peer);
  static Peer*& Slot(Member& member, Channel channel);

  const ServerSettings& limits_;
  std::map<int, Member> members_;
};

}  // namespace ww::realtime
