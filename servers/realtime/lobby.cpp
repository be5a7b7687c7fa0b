// Lobby membership and the batched room-list updates.
#include "servers/realtime/lobby.h"

#include <boost/asio/post.hpp>

namespace ww::realtime {

namespace wire = services::wire;

// Keeps the room lists of lobby members current: a joining peer gets a full snapshot at once,
// while later changes are gathered by name and sent to all members by one posted flush. Both paths
// record names in announced_, so a removal goes out only for a room that was listed before. Rooms
// and remote listings are held by reference and read at flush time, so they must outlive the
// lobby.
Lobby::Lobby(boost::asio::io_context& loop, const Rooms& rooms, const Listings& remote)
    : loop_(loop), rooms_(rooms), remote_(remote) {}

void Lobby::Add(Peer& peer) {
  members_.insert(&peer);
  peer.Send(Encode(wire::LobbyJoined{}));
  std::vector<services::RoomInfo> listed;
  for (const auto& [name, room] : rooms_) {
    if (!room->Listed()) continue;
    listed.push_back(room->Info());
    announced_.insert(name);
  }
  for (const auto& [name, info] : remote_) {
    // A name held here hides the remote listing even when the local room is unlisted, as in
    // Listing.
    if (rooms_.contains(name)) continue;
    listed.push_back(info);
    announced_.insert(name);
  }
  SendList(listed, &peer);
}

std::optional<services::RoomInfo> Lobby::Listing(const std::string& name) const {
  if (auto it = rooms_.find(name); it != rooms_.end()) {
    if (it->second->Listed()) return it->second->Info();
    return std::nullopt;
  }
  if (auto it = remote_.find(name); it != remote_.end()) return it->second;
  return std::nullopt;
}

void Lobby::Remove(Peer& peer) { members_.erase(&peer); }

void Lobby::Changed(const std::string& name) {
  dirty_.insert(name);
  if (flushPosted_) return;
  flushPosted_ = true;
  boost::asio::post(loop_, [this] { Flush(); });
}

void Lobby::Flush() {
  flushPosted_ = false;
  std::vector<services::RoomInfo> changes;
  for (const std::string& name : dirty_) {
    // Only the state at flush time counts: a new room that came and went within one pass was not
    // announced and yields nothing.
    if (auto listing = Listing(name)) {
      announced_.insert(name);
      changes.push_back(std::move(*listing));
    } else if (announced_.erase(name)) {
      services::RoomInfo removed;
      removed.name = name;
      removed.removed = true;
      changes.push_back(std::move(removed));
    }
  }
  dirty_.clear();
  SendList(changes, nullptr);
}

void Lobby::SendList(const std::vector<services::RoomInfo>& rooms, Peer* only) {
  // 450 rooms go out as 0-199, 200-399 and 400-449; an empty list sends no message.
  for (std::size_t first = 0; first < rooms.size(); first += kRoomsPerMessage) {
    const std::size_t last = std::min(rooms.size(), first + kRoomsPerMessage);
    const Payload payload = Encode(wire::RoomList{{rooms.begin() + first, rooms.begin() + last}});
    if (only) {
      only->Send(payload);
    } else {
      for (Peer* member : members_) member->Send(payload);
    }
  }
}

}  // namespace ww::realtime
