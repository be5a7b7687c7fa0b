// One room: its players by actor number, the master client, properties with expected values,
// the master's settings, the store of calls and events for later joiners, and how long a dropped
// player stays inactive.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/realtime/wire.h"
#include "servers/realtime/channels.h"
#include "servers/realtime/peer.h"
#include "servers/realtime/settings.h"

namespace ww::realtime {

class Room;

// Who a player is: the account its ticket names (userId empty for an unsigned join) and the
// nickname the service stamps on it.
struct Identity {
  std::string userId;
  std::string nickname;
};

// Who keeps the rooms: told when a room's lobby entry may have changed and when nobody is left.
class RoomHost {
 public:
  virtual ~RoomHost() = default;
  virtual void ListingChanged(const Room& room) = 0;
  // The room has ended; the host lets it go, but not before the current call returns.
  virtual void Ended(Room& room) = 0;
};

class Room : public std::enable_shared_from_this<Room> {
 public:
  using Clock = std::chrono::steady_clock;
  // Actor numbers stay small enough that every network id of theirs fits 32 bits.
  static constexpr int kLastActor = 0x7fffffff / services::kViewIdsPerActor - 1;

  // `serial` tells this room apart from every other the service made, one of the same name included.
  Room(boost::asio::io_context& loop, const ServerSettings& limits, RoomHost& host, std::uint64_t serial,
       std::string app, std::string name, services::RoomOptions options);

  const std::string& app() const { return app_; }
  const std::string& name() const { return name_; }
  std::uint64_t serial() const { return serial_; }
  bool Listed() const { return settings_.isVisible; }
  bool Private() const { return settings_.isPrivate; }
  services::RoomInfo Info() const;

  // Why a newcomer with this password may not join, or nullopt.
  std::optional<services::wire::JoinFailed> CheckJoin(std::string_view password) const;
  // Adds the peer under the next actor number and sends it the room and then the store.
  int Join(Peer& peer, bool created, const Identity& identity);
  struct Rejoined {
    int actor;
    Peer* replaced;  // the connection the actor had until now, if the server had not noticed it drop
  };
  // The actor of that token, when it is not another account's.
  std::optional<Rejoined> Rejoin(Peer& peer, std::string_view token, const Identity& identity);
  // One actor per account: whether the account's actor is here and connected, and taking over its
  // actor while it is inactive.
  bool PlaysActively(const std::string& userId) const;
  std::optional<Rejoined> TakeOver(Peer& peer, const Identity& identity);
  void Leave(int actor);
  // The actor's connection is gone: inactive for the time-to-live, or gone at once without one.
  void Drop(int actor);

  // An error for the sender, or nullopt when the request was carried out or answered otherwise.
  using Outcome = std::optional<services::wire::Error>;
  Outcome SetProperties(int actor, services::wire::SetProperties&& request);
  Outcome UpdateSettings(int actor, const services::RoomSettingsUpdate& update);
  Outcome Call(int actor, services::wire::SendCall&& call);
  Outcome Event(int actor, services::wire::RaiseEvent&& event);

  // The actor whose chat credential holds this secret (the part after the room's serial), or null:
  // only actors still in the room have one.
  struct ChannelSeat {
    int actor;
    const Identity& identity;
  };
  std::optional<ChannelSeat> ChannelHolder(std::string_view secret) const;
  ChannelMembers& channels() { return channels_; }

 private:
  struct Actor {
    Peer* peer = nullptr;  // null while inactive
    std::string token;
    std::string chatSecret;
    Clock::time_point droppedAt{};
    Identity identity;
  };

  Rejoined Return(Peer& peer, int number, Actor& actor);

  std::string NewRejoinToken() const;
  std::string ChatToken(const Actor& actor) const;
  std::vector<services::wire::PlayerState> Players() const;
  Peer* PeerOf(int actor) const;
  bool AnyActive() const;
  void Broadcast(const Payload& payload, int except);
  bool Store(const Payload& payload);
  void SendWelcome(Peer& peer, int actor, bool created);
  void Depart(int actor, bool inactive);
  void SwitchMaster();
  Clock::duration Scaled(double milliseconds) const;
  std::optional<Clock::time_point> NextDeadline() const;
  void Reschedule();
  void OnTimer();

  const ServerSettings& limits_;
  RoomHost& host_;
  std::uint64_t serial_;
  std::string app_;
  std::string name_;
  services::RoomSettings settings_;
  std::string password_;
  services::Properties properties_;
  std::map<int, Actor> actors_;
  int master_ = 0;
  int nextActor_ = 1;
  std::vector<Payload> store_;
  std::size_t storeBytes_ = 0;
  std::optional<Clock::time_point> emptySince_;
  ChannelMembers channels_;
  boost::asio::steady_timer timer_;
};

// Why a name cannot be a room's, or empty. Every lobby member sees it, so it is text: valid UTF-8
// without control characters, of 1 to max-room-name-bytes bytes.
std::string CheckRoomName(std::string_view name, const ServerSettings& limits);

// Why options for a new room cannot be used, or empty.
std::string CheckRoomOptions(const services::RoomOptions& options, const ServerSettings& limits);

}  // namespace ww::realtime
