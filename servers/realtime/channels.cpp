// Seating, cutting off and the fan-out of the chat and voice channels.
#include "servers/realtime/channels.h"

#include "platform/codec/utf8.h"
#include "servers/realtime/room.h"
#include "servers/realtime/websocket/frame_parser.h"

namespace ww::realtime {

using services::ErrorCode;
namespace wire = services::wire;

ChannelMembers::Member::Member(const ServerSettings& limits, std::string name)
    : nickname(std::move(name)),
      messages(limits.chatMessages, std::chrono::seconds(limits.chatWindowSeconds)),
      voiceBytes(limits.voiceBytesPerSecond) {}

Peer*& ChannelMembers::Slot(Member& member, Channel channel) {
  return channel == Channel::kChat ? member.chat : member.voice;
}

void ChannelMembers::Seat(Channel channel, int actor, const std::string& nickname, Peer& peer) {
  // An actor already known keeps its entry, so opening the other channel or connecting again does
  // not reset its message window or byte bucket.
  Member& member = members_.try_emplace(actor, limits_, nickname).first->second;
  member.nickname = nickname;
  // The slot names the new connection before the old one is closed. When the old one is unseated
  // later, Seated no longer matches it and the new connection keeps its place.
  Peer* replaced = std::exchange(Slot(member, channel), &peer);
  if (replaced && replaced != &peer)
    replaced->Close(kClosePolicy, "replaced by a new connection of the same player");
}

void ChannelMembers::Unseat(Channel channel, int actor, const Peer& peer) {
  // Only the slot is emptied. The entry and its used-up limits stay until CutOff, so a reconnect
  // brings no fresh allowance.
  if (Member* member = Seated(channel, actor, peer)) Slot(*member, channel) = nullptr;
}

void ChannelMembers::CutOff(int actor) {
  auto it = members_.find(actor);
  if (it == members_.end()) return;
  for (Peer* peer : {it->second.chat, it->second.voice}) {
    if (peer) peer->Close(kCloseNormal, "left the room");
  }
  // With the entry gone, an Unseat that comes afterwards for either connection finds no member and
  // does nothing.
  members_.erase(it);
}

void ChannelMembers::CutOffAll() {
  while (!members_.empty()) CutOff(members_.begin()->first);
}

ChannelMembers::Member* ChannelMembers::Seated(Channel channel, int actor, const Peer& peer) {
  auto it = members_.find(actor);
  // The actor number alone is not enough: a connection that was replaced still carries it, but its
  // address no longer matches the slot.
  if (it == members_.end() || Slot(it->second, channel) != &peer) return nullptr;
  return &it->second;
}

ChannelMembers::Outcome ChannelMembers::Publish(int actor, const Peer& peer, std::string&& text,
                                                ChannelClock::time_point now) {
  Member* sender = Seated(Channel::kChat, actor, peer);
  if (!sender) return wire::Error{ErrorCode::kNotInRoom, "not in the room: the message was not sent"};
  // Checked before the window is charged, so a malformed message costs the sender none of its
  // allowance.
  if (text.empty() || text.size() > services::kMaximumChatBytes || !codec::IsValidUtf8(text))
    return wire::Error{ErrorCode::kInvalidRequest, "a chat message must be 1 to " +
                                                       std::to_string(services::kMaximumChatBytes) +
                                                       " bytes of UTF-8 text: it was not sent"};
  if (!sender->messages.Take(now))
    return wire::Error{ErrorCode::kRateLimited,
                       "over " + std::to_string(limits_.chatMessages) + " chat messages in " +
                           std::to_string(limits_.chatWindowSeconds) + " s: the message was not sent"};
  // Encoded once and the same payload sent to each receiver. The actor and nickname come from the
  // seat, not from what the client wrote.
  const Payload payload = Encode(wire::ChatDelivered{actor, sender->nickname, std::move(text)});
  for (const auto& [number, member] : members_) {
    if (member.chat) member.chat->Send(payload);
  }
  return std::nullopt;
}

// A talker over the byte rate hears of it once per run of refused packets, not once per packet.
ChannelMembers::Outcome ChannelMembers::Speak(int actor, const Peer& peer, wire::Bytes&& packet,
                                              ChannelClock::time_point now) {
  Member* sender = Seated(Channel::kVoice, actor, peer);
  if (!sender) return wire::Error{ErrorCode::kNotInRoom, "not in the room: the packet was not sent"};
  const std::size_t bytes = packet.data.size();
  if (bytes == 0 || bytes > services::kMaximumVoicePacketBytes)
    return wire::Error{
        ErrorCode::kInvalidRequest,
        "a voice packet must be 1 to " + std::to_string(services::kMaximumVoicePacketBytes) + " bytes"};
  if (!sender->voiceBytes.Take(bytes, now)) {
    // The first refused packet sets the flag and returns the error; later ones are dropped too but
    // return nullopt. So nullopt from here does not mean delivered.
    if (std::exchange(sender->voiceRefused, true)) return std::nullopt;
    return wire::Error{ErrorCode::kRateLimited, "over " + std::to_string(limits_.voiceBytesPerSecond) +
                                                    " bytes of voice a second: packets are dropped"};
  }
  // An accepted packet ends the run, so the next refusal is reported again.
  sender->voiceRefused = false;
  const Payload payload = Encode(wire::VoiceDelivered{actor, std::move(packet)});
  for (const auto& [number, member] : members_) {
    // The talker is skipped so that it does not hear itself, unlike chat, where the sender gets
    // its own message back.
    if (member.voice && number != actor) member.voice->Send(payload);
  }
  return std::nullopt;
}

}  // namespace ww::realtime
