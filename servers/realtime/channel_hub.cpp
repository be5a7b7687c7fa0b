// Opening a room's channel with its credential, and routing what the open channel carries.
#include "servers/realtime/channel_hub.h"

#include <charconv>

namespace ww::realtime {

using services::ErrorCode;
namespace wire = services::wire;

namespace {

// Keeps one Client per connected peer and ties it to a seat in a room. Open adds the entry with no
// actor, an OpenChannel message with a valid credential fills in room and actor, and Close gives
// the seat back. Handle sends each message to the On overload for its type, and PassOn carries
// published texts and voice packets to the room's members. The room is held weakly, so it can end
// while its channels are still connected.
void Reply(Peer& peer, const wire::ServerMessage& message) { peer.Send(Encode(message)); }

struct Credential {
  std::uint64_t serial = 0;
  std::string_view secret;
};

// "SERIAL.SECRET", as Room hands it out.
std::optional<Credential> ReadCredential(std::string_view token) {
  // Splits at the first dot, so "12.ab" gives serial 12 and secret "ab", and any later dot belongs
  // to the secret. The secret is a view into the token, which must outlive it.
  const auto dot = token.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  Credential credential;
  const auto [end, problem] = std::from_chars(token.data(), token.data() + dot, credential.serial);
  if (problem != std::errc() || end != token.data() + dot) return std::nullopt;
  credential.secret = token.substr(dot + 1);
  return credential;
}

}  // namespace

// The peer's address is the key, and a repeated call leaves an existing entry as it is.
void ChannelHub::Open(Peer& peer, std::string) { clients_.try_emplace(&peer); }

void ChannelHub::Handle(Peer& peer, wire::ClientMessage&& message) {
  auto it = clients_.find(&peer);
  if (it == clients_.end()) return;
  Client& client = it->second;
  const bool opening = std::holds_alternative<wire::OpenChannel>(message);
  // Actor 0 marks a channel that is not open yet. Until then only OpenChannel and Ping get
  // through, and anything else ends the connection.
  if (client.actor == 0 && !opening && !std::holds_alternative<wire::Ping>(message))
    return Refuse(peer, ErrorCode::kProtocol, "open the channel with the room's chat token first");
  std::visit([&](auto& request) { On(peer, client, request); }, message);
}

void ChannelHub::Close(Peer& peer) {
  auto it = clients_.find(&peer);
  if (it == clients_.end()) return;
  // The lock fails when the room has ended, and then there is no seat to give back.
  if (auto room = it->second.room.lock()) room->channels().Unseat(channel_, it->second.actor, peer);
  clients_.erase(it);
}

void ChannelHub::Refuse(Peer& peer, ErrorCode code, std::string why) {
  Reply(peer, wire::Error{code, std::move(why)});
  peer.Close(kClosePolicy, "channel refused");
}

void ChannelHub::On(Peer& peer, Client& client, wire::OpenChannel& open) {
  // Only answers with an error: unlike a refused credential, a second opening leaves the channel
  // and its seat in place.
  if (client.actor != 0) return Reply(peer, wire::Error{ErrorCode::kProtocol, "the channel is open already"});
  const auto credential = ReadCredential(open.token);
  // Each step runs only if the one before it succeeded, so a malformed token, an unknown serial
  // and a wrong secret all end in the same refusal.
  const auto room = credential ? rooms_.RoomBySerial(credential->serial) : nullptr;
  const auto seat = room ? room->ChannelHolder(credential->secret) : std::nullopt;
  if (!seat)
    return Refuse(peer, ErrorCode::kChannelRefused,
                  "this chat token opens no channel: its player has left the room, or the room has ended");
  client.room = room;
  client.actor = seat->actor;
  room->channels().Seat(channel_, seat->actor, seat->identity.nickname, peer);
  Reply(peer, wire::ChannelOpened{room->name(), seat->actor, seat->identity.nickname});
}

template <class Pass>
void ChannelHub::PassOn(Peer& peer, const Client& client, Pass pass) {
  // The locked pointer keeps the room alive until pass returns.
  const auto room = client.room.lock();
  if (!room) return Reply(peer, wire::Error{ErrorCode::kNotInRoom, "the room has ended"});
  if (auto error = pass(room->channels(), ChannelClock::now())) Reply(peer, *error);
}

void ChannelHub::On(Peer& peer, Client& client, wire::Publish& publish) {
  // Naming the template argument picks the catch-all overload at the end. A plain call would
  // choose this overload again and never return.
  if (channel_ != Channel::kChat) return On<wire::Publish>(peer, client, publish);
  PassOn(peer, client, [&](ChannelMembers& members, ChannelClock::time_point now) {
    return members.Publish(client.actor, peer, std::move(publish.text), now);
  });
}

void ChannelHub::On(Peer& peer, Client& client, wire::SendVoice& voice) {
  if (channel_ != Channel::kVoice) return On<wire::SendVoice>(peer, client, voice);
  PassOn(peer, client, [&](ChannelMembers& members, ChannelClock::time_point now) {
    return members.Speak(client.actor, peer, std::move(voice.packet), now);
  });
}

void ChannelHub::On(Peer& peer, Client&, wire::Ping& ping) { Reply(peer, wire::Pong{ping.sequence}); }

// Ordinary calls land here only for message types without an overload of their own, since a
// non-template overload wins an equal match.
template <class Other>
void ChannelHub::On(Peer& peer, Client&, Other&) {
  Reply(peer, wire::Error{ErrorCode::kProtocol, std::string("this message is not served on ") + Path()});
}

}  // namespace ww::realtime
