// The default lobby of one application: who is in it, and the room list it is kept up to date
// with, one batched update per pass of the event loop. The list holds this node's rooms and those
// other nodes list through the directory; a name of both is this node's.
#pragma once

#include <boost/asio/io_context.hpp>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>

#include "servers/realtime/directory/lobby_feed.h"
#include "servers/realtime/peer.h"
#include "servers/realtime/room.h"

namespace ww::realtime {

using Rooms = std::map<std::string, std::shared_ptr<Room>, std::less<>>;

class Lobby {
 public:
  // Rooms per RoomList message, so that a long list never makes one oversized frame.
  static constexpr std::size_t kRoomsPerMessage = 200;

  Lobby(boost::asio::io_context& loop, const Rooms& rooms, const Listings& remote);

  // Sends the peer LobbyJoined and every listed room.
  void Add(Peer& peer);
  void Remove(Peer& peer);
  // The room of that name was added, changed or removed; members hear of it after this pass.
  void Changed(const std::string& name);

 private:
  void Flush();
  void SendList(const std::vector<services::RoomInfo>& rooms, Peer* only);
  // The listing under that name, or null when none is listed.
  std::optional<services::RoomInfo> Listing(const std::string& name) const;

  boost::asio::io_context& loop_;
  const Rooms& rooms_;
  const Listings& remote_;
  std::unordered_set<Peer*> members_;
  std::set<std::string, std::less<>> dirty_;
  std::set<std::string, std::less<>> announced_;
  bool flushPosted_ = false;
};

}  // namespace ww::realtime
