// What each message of the service does to the client's view of lobby and room, and the report
// it makes.
#include "platform/net/realtime_client.h"

namespace ww::net {

using namespace services;

namespace {

// Applies each message of the service to the local copy of lobby and room, then tells the
// listeners. State is changed before the report, because a listener may read it or call back into
// the client from inside. Messages about a room are dropped while room_ is empty, which covers
// those still arriving after LeaveRoom. In a set of property changes, an empty value (monostate)
// deletes its key.
void ApplyProperties(Properties& properties, const Properties& changes) {
  for (const auto& [key, value] : changes) {
    if (std::holds_alternative<std::monostate>(value)) {
      properties.erase(key);
    } else {
      properties.insert_or_assign(key, value);
    }
  }
}

}  // namespace

// The message's type picks the On overload. A type without one of its own falls to the empty
// template in the header and is ignored silently, so a new message needs its overload declared
// there.
void RealtimeClient::Apply(wire::ServerMessage& message) {
  std::visit([&](auto& m) { On(m); }, message);
}

void RealtimeClient::Apply(WireLink::Closed& closed) {
  // Cleared before the report, so that a listener may call Connect from inside it without the new
  // connection being torn down afterwards.
  Teardown();
  Report([&](RealtimeListener& l) { l.OnDisconnected(closed.reason); });
}

void RealtimeClient::On(wire::Welcome&) {
  // Silent only if the game has already heard of a connection: a redirect that came before any
  // welcome still leads to OnConnected.
  if (connected_ && redirected_) return;
  connected_ = true;
  Report([](RealtimeListener& l) { l.OnConnected(); });
}

void RealtimeClient::On(wire::Error& error) {
  log_.Line("realtime: " + error.message);
  Report([&](RealtimeListener& l) { l.OnError(error.code, error.message); });
}

void RealtimeClient::On(wire::LobbyJoined&) {
  const bool known = inLobby_ && redirected_;
  inLobby_ = true;
  rooms_.clear();
  if (!known) Report([](RealtimeListener& l) { l.OnJoinedLobby(); });
}

// A list is a set of changes, not the whole lobby: rooms it does not name stay as they are, and
// listeners get the changes alone.
void RealtimeClient::On(wire::RoomList& list) {
  if (!inLobby_) return;
  for (const RoomInfo& info : list.rooms) {
    if (info.removed) {
      rooms_.erase(info.name);
    } else {
      rooms_.insert_or_assign(info.name, info);
    }
  }
  Report([&](RealtimeListener& l) { l.OnRoomListChanged(list.rooms); });
}

void RealtimeClient::On(wire::RoomJoined& joined) {
  inLobby_ = false;
  rooms_.clear();
  // A rejoin keeps the actor number, and with it the network ids this device had handed out.
  if (joined.name != rejoinRoom_ || joined.actor != rejoinActor_) viewIds_.clear();
  RoomState state;
  state.name = joined.name;
  state.localActor = joined.actor;
  state.master = joined.master;
  for (const wire::PlayerState& player : joined.players)
    state.players[player.actor] = {player.actor, player.inactive, player.userId, player.nickname};
  state.properties = std::move(joined.properties);
  state.settings = std::move(joined.settings);
  // url_ is the node that answered the join, which after a redirect is not the configured address.
  state.channels = {url_, std::move(joined.chatToken)};
  room_ = std::move(state);
  rejoinRoom_ = joined.name;
  rejoinToken_ = joined.rejoinToken;
  rejoinActor_ = joined.actor;
  join_.reset();
  redirected_ = false;
  if (joined.created) Report([](RealtimeListener& l) { l.OnCreatedRoom(); });
  Report([](RealtimeListener& l) { l.OnJoinedRoom(); });
}

void RealtimeClient::On(wire::JoinFailed& failed) {
  // Reset before the report: a listener may start another join from inside it, and a later reset
  // would forget that one.
  join_.reset();
  redirected_ = false;
  Report([&](RealtimeListener& l) { l.OnJoinRoomFailed(failed.code, failed.message); });
}

void RealtimeClient::On(wire::LeftRoom&) {}

void RealtimeClient::On(wire::PlayerEntered& entered) {
  if (!room_) return;
  // A local copy is reported, since a listener that leaves the room destroys the entry in room_.
  const Player player{entered.actor, false, entered.userId, entered.nickname};
  room_->players[entered.actor] = player;
  Report([&](RealtimeListener& l) { l.OnPlayerEntered(player); });
}

void RealtimeClient::On(wire::PlayerLeft& left) {
  if (!room_) return;
  Player player{left.actor, left.inactive, {}, {}};
  if (const auto known = room_->players.find(left.actor); known != room_->players.end()) {
    player.userId = known->second.userId;
    player.nickname = known->second.nickname;
  }
  // An inactive player keeps an entry with user id and nickname, and PlayerEntered overwrites it
  // as active on return. Others are erased; their names were copied above for the report.
  if (left.inactive) {
    room_->players[left.actor] = player;
  } else {
    room_->players.erase(left.actor);
  }
  Report([&](RealtimeListener& l) { l.OnPlayerLeft(player); });
}

void RealtimeClient::On(wire::MasterSwitched& switched) {
  if (!room_) return;
  room_->master = switched.actor;
  Report([&](RealtimeListener& l) { l.OnMasterClientSwitched(switched.actor); });
}

void RealtimeClient::On(wire::PropertiesChanged& changed) {
  if (!room_) return;
  ApplyProperties(room_->properties, changed.changes);
  Report([&](RealtimeListener& l) { l.OnRoomPropertiesChanged(changed.changes, changed.sender); });
}

void RealtimeClient::On(wire::PropertiesRefused& refused) {
  if (!room_) return;
  // Overwrites the keys the service names with its values; other local properties stay.
  ApplyProperties(room_->properties, refused.current);
  Report([&](RealtimeListener& l) { l.OnRoomPropertiesRefused(refused.current); });
}

void RealtimeClient::On(wire::SettingsChanged& changed) {
  if (!room_) return;
  room_->settings = changed.settings;
  Report([&](RealtimeListener& l) { l.OnRoomSettingsChanged(changed.settings); });
}

void RealtimeClient::On(wire::CallDelivered& call) {
  if (!room_) return;
  Deliver(CallInfo{call.sender, call.viewId, call.method, call.args});
}

void RealtimeClient::On(wire::EventDelivered& event) {
  if (!room_) return;
  Report([&](RealtimeListener& l) { l.OnEvent(EventInfo{event.sender, event.code, event.payload}); });
}

void RealtimeClient::On(wire::Pong&) {}

// Redirect is answered in realtime_client.cpp, with the connection it replaces.

}  // namespace ww::net
