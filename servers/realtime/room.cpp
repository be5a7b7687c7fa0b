// Room membership, master client, properties, settings, store and time-to-live.
#include "servers/realtime/room.h"

#include <algorithm>

#include "platform/codec/utf8.h"
#include "servers/realtime/secret.h"

namespace ww::realtime {

using namespace services;
namespace wire = services::wire;

namespace {

// Counted in bytes, not characters.
constexpr std::size_t kMaximumMethodBytes = 128;
constexpr std::size_t kMaximumLobbyKeys = 64;

// An upper bound of the properties' encoded size, cheap enough to check on every update.
std::size_t PropertyBytes(const Properties& properties) {
  // A map of "map" to "desert" counts 5 + (3 + 5) + (6 + 5) = 24. A value that is not text counts
  // 13 whatever it holds, so "round" with a number counts 5 + 10 + 13 = 28.
  std::size_t bytes = 5;
  for (const auto& [key, value] : properties) {
    bytes += key.size() + 5;
    const auto* text = std::get_if<std::string>(&value);
    bytes += text ? text->size() + 5 : 13;
  }
  return bytes;
}

// Serves both new rooms and updates: an empty optional or a null list means the value is not being
// set and passes unchecked. An empty answer means no problem.
std::string CheckSettingsValues(const std::optional<int>& maxPlayers, const std::optional<int>& ttl,
                                const std::vector<std::string>* lobbyKeys, const ServerSettings& limits) {
  if (maxPlayers && (*maxPlayers < 1 || *maxPlayers > limits.maxPlayersPerRoom))
    return "the maximum of players must be 1 to " + std::to_string(limits.maxPlayersPerRoom);
  if (ttl && *ttl < RoomSettings::kForever)
    return "the player time-to-live must be -1 (for ever) or a number of milliseconds";
  if (lobbyKeys && lobbyKeys->size() > kMaximumLobbyKeys)
    return "at most " + std::to_string(kMaximumLobbyKeys) + " properties are listed in the lobby";
  return {};
}

}  // namespace

// The token names this node, so that another node sends a returning player here.
std::string Room::NewRejoinToken() const {
  // Without a secret the token stays empty instead of holding just the node's id, and Rejoin
  // passes over empty tokens. With node "a1" and secret "xyz" it is "a1.xyz".
  std::string secret = NewToken();
  return secret.empty() ? secret : limits_.nodeId + "." + secret;
}

// Empty when the actor has no secret: a credential of the serial alone would open nothing anyway.
std::string Room::ChatToken(const Actor& actor) const {
  return actor.chatSecret.empty() ? std::string() : std::to_string(serial_) + "." + actor.chatSecret;
}

// Takes the secret alone, without the serial ChatToken puts before it. A dropped player whose
// place is still kept is found too, so the channels outlast a short loss of the room connection.
std::optional<Room::ChannelSeat> Room::ChannelHolder(std::string_view secret) const {
  if (secret.empty()) return std::nullopt;
  for (const auto& [number, actor] : actors_) {
    if (!actor.chatSecret.empty() && SameSecret(actor.chatSecret, secret))
      return ChannelSeat{number, actor.identity};
  }
  return std::nullopt;
}

std::string CheckRoomName(std::string_view name, const ServerSettings& limits) {
  const auto most = static_cast<std::size_t>(limits.maxRoomNameBytes);
  if (name.empty() || name.size() > most)
    return "a room name must be 1 to " + std::to_string(most) + " bytes";
  // C0 controls (NUL and ESC among them), DEL and the C1 controls.
  const auto control = [](char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); };
  // Validity is tested first, so only valid text is decoded. The controls are looked for among
  // code points, not bytes: "É" is encoded as C3 89, and its second byte would pass for a C1
  // control.
  if (!codec::IsValidUtf8(name) || std::ranges::any_of(codec::Decode(name), control))
    return "a room name must be UTF-8 text without control characters";
  return {};
}

// Gives the first problem found, or an empty text when there is none. Properties of exactly the
// limit are allowed.
std::string CheckRoomOptions(const RoomOptions& options, const ServerSettings& limits) {
  const RoomSettings& s = options.settings;
  std::string problem = CheckSettingsValues(s.maxPlayers, s.playerTtlMs, &s.lobbyKeys, limits);
  if (problem.empty() &&
      PropertyBytes(options.properties) > static_cast<std::size_t>(limits.maxPropertyBytes))
    problem = "the room's properties exceed " + std::to_string(limits.maxPropertyBytes) + " bytes";
  return problem;
}

Room::Room(boost::asio::io_context& loop, const ServerSettings& limits, RoomHost& host, std::uint64_t serial,
           std::string app, std::string name, RoomOptions options)
    : limits_(limits),
      host_(host),
      serial_(serial),
      app_(std::move(app)),
      name_(std::move(name)),
      settings_(std::move(options.settings)),
      password_(std::move(options.password)),
      properties_(std::move(options.properties)),
      channels_(limits),
      timer_(loop) {
  // Derived from the password whatever the options said, so the two agree. The password itself
  // stays out of the settings, which are sent to every player.
  settings_.isPrivate = !password_.empty();
}

// The player count includes dropped players whose places are kept, as CheckJoin counts them too.
RoomInfo Room::Info() const {
  RoomInfo info{name_,
                false,
                {},
                static_cast<int>(actors_.size()),
                settings_.maxPlayers,
                settings_.isOpen,
                settings_.isVisible,
                settings_.isPrivate};
  for (const std::string& key : settings_.lobbyKeys) {
    // A key listed for the lobby may have no property yet; it is left out until it is set.
    if (auto it = properties_.find(key); it != properties_.end()) info.properties.insert(*it);
  }
  return info;
}

std::optional<wire::JoinFailed> Room::CheckJoin(std::string_view password) const {
  // Checked first, so that without the password the answer does not tell whether the room is
  // closed or full.
  if (settings_.isPrivate && !SameSecret(password, password_))
    return wire::JoinFailed{ErrorCode::kWrongPassword, "wrong password for room " + name_};
  if (!settings_.isOpen) return wire::JoinFailed{ErrorCode::kRoomClosed, "room " + name_ + " is closed"};
  // Kept places of dropped players count as taken. A room that has given out its last actor number
  // also answers full, even with seats free.
  if (static_cast<int>(actors_.size()) >= settings_.maxPlayers || nextActor_ > kLastActor)
    return wire::JoinFailed{ErrorCode::kRoomFull, "room " + name_ + " is full"};
  return std::nullopt;
}

// The caller is to have asked CheckJoin first; nothing is refused here. Numbers only go up, so one
// that belonged to a player who left is not given to another.
int Room::Join(Peer& peer, bool created, const Identity& identity) {
  const int actor = nextActor_++;
  actors_[actor] = Actor{&peer, NewRejoinToken(), NewToken(), {}, identity};
  // Zero means no master, as in a new room or one where everyone has dropped. It is set before the
  // welcome, which tells the newcomer who the master is.
  if (master_ == 0) master_ = actor;
  emptySince_.reset();
  SendWelcome(peer, actor, created);
  Broadcast(Encode(wire::PlayerEntered{actor, identity.userId, identity.nickname}), actor);
  host_.ListingChanged(*this);
  // Someone is present again, so the empty room's deadline must go from the timer.
  Reschedule();
  return actor;
}

std::optional<Room::Rejoined> Room::Rejoin(Peer& peer, std::string_view token, const Identity& identity) {
  for (auto& [number, actor] : actors_) {
    if (actor.token.empty() || !SameSecret(actor.token, token)) continue;
    // The token alone is not enough for a place taken under a user id: the same user must come
    // back. A place without one needs only the token.
    if (!actor.identity.userId.empty() && actor.identity.userId != identity.userId) return std::nullopt;
    return Return(peer, number, actor);
  }
  return std::nullopt;
}

bool Room::PlaysActively(const std::string& userId) const {
  return std::any_of(actors_.begin(), actors_.end(), [&](const auto& entry) {
    return entry.second.peer && entry.second.identity.userId == userId;
  });
}

// Finds the place by user id instead of token, and only one that has no connection; Rejoin may
// also replace a connection still in place.
std::optional<Room::Rejoined> Room::TakeOver(Peer& peer, const Identity& identity) {
  for (auto& [number, actor] : actors_) {
    if (!actor.peer && actor.identity.userId == identity.userId) return Return(peer, number, actor);
  }
  return std::nullopt;
}

Room::Rejoined Room::Return(Peer& peer, int number, Actor& actor) {
  // The old connection is handed back to the caller and not closed here; null means the player had
  // been dropped.
  Peer* replaced = std::exchange(actor.peer, &peer);
  if (master_ == 0) master_ = number;
  emptySince_.reset();
  SendWelcome(peer, number, false);
  // The others were told of a departure only if the player had dropped; when one connection
  // replaces another, nothing changed for them.
  if (!replaced)
    Broadcast(Encode(wire::PlayerEntered{number, actor.identity.userId, actor.identity.nickname}), number);
  Reschedule();
  return Rejoined{number, replaced};
}

void Room::SendWelcome(Peer& peer, int actor, bool created) {
  const Actor& joined = actors_.at(actor);
  peer.Send(Encode(wire::RoomJoined{created, name_, actor, master_, Players(), properties_, settings_,
                                    joined.token, ChatToken(joined)}));
  // Stored messages follow the welcome in the order they were stored, so a latecomer has the
  // room's state before the calls and events that build on it.
  for (const Payload& stored : store_) peer.Send(stored);
}

void Room::Leave(int actor) { Depart(actor, false); }

// A time-to-live of 0 keeps no place, so a drop is then the same as leaving. Any other value, -1
// for ever included, keeps it.
void Room::Drop(int actor) { Depart(actor, settings_.playerTtlMs != 0); }

void Room::Depart(int actor, bool inactive) {
  auto it = actors_.find(actor);
  // A second departure of the same actor does nothing.
  if (it == actors_.end()) return;
  if (inactive) {
    it->second.peer = nullptr;
    it->second.droppedAt = Clock::now();
  } else {
    actors_.erase(it);
    // Only a final departure ends the actor's channels; a dropped player keeps them along with the
    // place.
    channels_.CutOff(actor);
  }
  Broadcast(Encode(wire::PlayerLeft{actor, inactive}), actor);
  // After the notice of departure, so clients learn who left before they learn of the new master.
  if (master_ == actor) SwitchMaster();
  host_.ListingChanged(*this);
  if (actors_.empty()) {
    timer_.cancel();
    // The host may let go of the room here, so nothing of it is touched afterwards.
    host_.Ended(*this);
    return;
  }
  // Set only if not set already, so a further departure from a room with nobody present does not
  // start its time again.
  if (!AnyActive() && !emptySince_) emptySince_ = Clock::now();
  Reschedule();
}

void Room::SwitchMaster() {
  master_ = 0;
  for (const auto& [number, actor] : actors_) {
    if (actor.peer) {
      master_ = number;
      break;
    }
  }
  // With nobody present the master stays 0 and the next to join or return takes over. Excluding 0
  // leaves out no one, as it is no actor's number.
  if (master_ != 0) Broadcast(Encode(wire::MasterSwitched{master_}), 0);
}

// Changes all or nothing: first every expected value must match, then the result must fit the
// limit. Expecting a default Value for a key means the key must not be set yet, which lets one of
// several players claim it.
Room::Outcome Room::SetProperties(int actor, wire::SetProperties&& request) {
  if (request.changes.empty()) return wire::Error{ErrorCode::kInvalidRequest, "no properties to set"};
  auto current = [&](const std::string& key) {
    auto it = properties_.find(key);
    return it == properties_.end() ? Value{} : it->second;
  };
  for (const auto& [key, expected] : request.expected) {
    if (current(key) == expected) continue;
    wire::PropertiesRefused refused;
    // The refusal carries the present values of the expected and the changed keys, enough to
    // decide on another try. It goes to the sender alone and is the whole answer, hence no error.
    // The sender must be present, as its peer is used unchecked.
    for (const auto& [name, ignored] : request.expected) refused.current[name] = current(name);
    for (const auto& [name, ignored] : request.changes) refused.current[name] = current(name);
    PeerOf(actor)->Send(Encode(refused));
    return std::nullopt;
  }
  // Worked out on a copy, so that exceeding the limit leaves the room's properties as they were.
  Properties next = properties_;
  for (const auto& [key, value] : request.changes) {
    if (std::holds_alternative<std::monostate>(value)) {
      next.erase(key);
    } else {
      next.insert_or_assign(key, value);
    }
  }
  if (PropertyBytes(next) > static_cast<std::size_t>(limits_.maxPropertyBytes))
    return wire::Error{ErrorCode::kRoomLimit, "the room's properties would exceed " +
                                                  std::to_string(limits_.maxPropertyBytes) + " bytes"};
  properties_ = std::move(next);
  // Must come before the broadcast, which moves the changes away.
  const bool listed = std::any_of(settings_.lobbyKeys.begin(), settings_.lobbyKeys.end(),
                                  [&](const std::string& key) { return request.changes.contains(key); });
  // The sender gets it too, as confirmation and in the same order as everyone else.
  Broadcast(Encode(wire::PropertiesChanged{actor, std::move(request.changes)}), 0);
  if (listed) host_.ListingChanged(*this);
  return std::nullopt;
}

Room::Outcome Room::UpdateSettings(int actor, const RoomSettingsUpdate& update) {
  if (actor != master_)
    return wire::Error{ErrorCode::kNotMaster, "only the master client changes the room's settings"};
  const auto* keys = update.lobbyKeys ? &*update.lobbyKeys : nullptr;
  // Everything is checked before the first assignment, so a refused update changes nothing.
  if (std::string problem = CheckSettingsValues(update.maxPlayers, update.playerTtlMs, keys, limits_);
      !problem.empty())
    return wire::Error{ErrorCode::kInvalidRequest, problem};
  // A lower maximum puts nobody out, it only stops joins: with 6 players and a new maximum of 4,
  // CheckJoin answers full until 3 are left.
  if (update.maxPlayers) settings_.maxPlayers = *update.maxPlayers;
  if (update.playerTtlMs) settings_.playerTtlMs = *update.playerTtlMs;
  if (update.isOpen) settings_.isOpen = *update.isOpen;
  if (update.isVisible) settings_.isVisible = *update.isVisible;
  if (update.lobbyKeys) settings_.lobbyKeys = *update.lobbyKeys;
  // An empty password opens the room to all; an absent one leaves it as it is.
  if (update.password) {
    password_ = *update.password;
    settings_.isPrivate = !password_.empty();
  }
  Broadcast(Encode(wire::SettingsChanged{settings_}), 0);
  host_.ListingChanged(*this);
  // A new time-to-live also counts for players already dropped, so their deadlines move.
  Reschedule();
  return std::nullopt;
}

Room::Outcome Room::Call(int actor, wire::SendCall&& call) {
  if (call.method.empty() || call.method.size() > kMaximumMethodBytes)
    return wire::Error{ErrorCode::kInvalidRequest,
                       "a method name must be 1 to " + std::to_string(kMaximumMethodBytes) + " bytes"};
  const CallTarget target = call.target;
  const Payload payload =
      Encode(wire::CallDelivered{actor, call.viewId, std::move(call.method), std::move(call.args)});
  if (target == CallTarget::kMaster) {
    // With no master present the call is dropped without an error. A master calling this target
    // gets its own call back.
    if (Peer* master = PeerOf(master_)) master->Send(payload);
    return std::nullopt;
  }
  Broadcast(payload, actor);
  // Stored after it was sent, so a full store costs only those who join later. What is stored is
  // the very payload delivered, with the sender's number in it.
  if (target == CallTarget::kAllStored && !Store(payload))
    return wire::Error{ErrorCode::kRoomLimit,
                       "the room's store is full: the call reached only those present"};
  return std::nullopt;
}

Room::Outcome Room::Event(int actor, wire::RaiseEvent&& event) {
  const bool cache = event.cache;
  const Payload payload = Encode(wire::EventDelivered{actor, event.code, std::move(event.payload)});
  Broadcast(payload, actor);
  // As with stored calls, those present have the event even when this fails.
  if (cache && !Store(payload))
    return wire::Error{ErrorCode::kRoomLimit,
                       "the room's store is full: the event reached only those present"};
  return std::nullopt;
}

bool Room::Store(const Payload& payload) {
  // Either limit refuses: with 990 bytes stored of 1000 allowed, a payload of 10 still fits and
  // one of 11 does not. The byte count must stay the sum of the stored sizes.
  if (store_.size() >= static_cast<std::size_t>(limits_.maxStoredMessages) ||
      storeBytes_ + payload->size() > static_cast<std::size_t>(limits_.maxStoredBytes))
    return false;
  store_.push_back(payload);
  storeBytes_ += payload->size();
  return true;
}

std::vector<wire::PlayerState> Room::Players() const {
  std::vector<wire::PlayerState> players;
  players.reserve(actors_.size());
  for (const auto& [number, actor] : actors_)
    players.push_back({number, actor.peer == nullptr, actor.identity.userId, actor.identity.nickname});
  return players;
}

// Null both for an unknown actor and for one that has dropped.
Peer* Room::PeerOf(int actor) const {
  auto it = actors_.find(actor);
  return it == actors_.end() ? nullptr : it->second.peer;
}

bool Room::AnyActive() const {
  return std::any_of(actors_.begin(), actors_.end(), [](const auto& entry) { return entry.second.peer; });
}

void Room::Broadcast(const Payload& payload, int except) {
  for (const auto& [number, actor] : actors_) {
    // Send must not remove a player while this loop runs over them; Peer promises that an
    // overflowing queue is dealt with later.
    if (actor.peer && number != except) actor.peer->Send(payload);
  }
}

// At a time scale of 10, 5000 milliseconds become 500.
Room::Clock::duration Room::Scaled(double milliseconds) const {
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double, std::milli>(milliseconds / limits_.timeScale));
}

// The earliest of the dropped players' expiries and the empty room's end; none when nothing is
// pending. With a time-to-live of 60 s, drops at 10 s and 30 s, and 20 s for an empty room, it is
// the earliest of 70, 90 and 50: 50 s.
std::optional<Room::Clock::time_point> Room::NextDeadline() const {
  std::optional<Clock::time_point> next;
  auto consider = [&](Clock::time_point when) { next = next ? std::min(*next, when) : when; };
  if (settings_.playerTtlMs != RoomSettings::kForever) {
    for (const auto& [number, actor] : actors_) {
      if (!actor.peer) consider(actor.droppedAt + Scaled(settings_.playerTtlMs));
    }
  }
  if (emptySince_) consider(*emptySince_ + Scaled(limits_.emptyRoomSeconds * 1000.0));
  return next;
}

void Room::Reschedule() {
  const auto deadline = NextDeadline();
  if (!deadline) {
    timer_.cancel();
    return;
  }
  // Setting a new time cancels the wait before it, whose handler then returns on its error, so
  // calling this after every change does not pile up waits.
  timer_.expires_at(*deadline);
  // A weak pointer, so a pending timer does not keep an ended room alive. The room must be owned
  // by a shared pointer for this to work.
  timer_.async_wait([weak = weak_from_this()](const boost::system::error_code& error) {
    if (error) return;
    if (auto room = weak.lock()) room->OnTimer();
  });
}

// Compares the times anew instead of relying on why it was called: a wait whose handler was
// already queued can no longer be cancelled and may arrive after a change.
void Room::OnTimer() {
  const Clock::time_point now = Clock::now();
  // Gathered first, since erasing while running over the actors would break the loop.
  std::vector<int> expired;
  if (settings_.playerTtlMs != RoomSettings::kForever) {
    for (const auto& [number, actor] : actors_) {
      if (!actor.peer && actor.droppedAt + Scaled(settings_.playerTtlMs) <= now) expired.push_back(number);
    }
  }
  for (int number : expired) {
    actors_.erase(number);
    channels_.CutOff(number);
    // The second notice for this player, now with inactive false: the place is gone. No new master
    // is needed, as the role was passed on when the player dropped.
    Broadcast(Encode(wire::PlayerLeft{number, false}), number);
  }
  if (!expired.empty()) host_.ListingChanged(*this);
  // An empty room whose time is up ends even if dropped players still had time left, or places
  // kept for ever.
  if (actors_.empty() || (emptySince_ && *emptySince_ + Scaled(limits_.emptyRoomSeconds * 1000.0) <= now)) {
    // Those players still hold their channels, which must end with the room.
    channels_.CutOffAll();
    host_.Ended(*this);
    return;
  }
  Reschedule();
}

}  // namespace ww::realtime
