// Subscribing to every application's lobby channel, scanning the room entries, and the sweep.
#include "servers/realtime/directory/lobby_feed.h"

#include <memory>

#include "servers/realtime/directory/directory_store.h"

namespace ww::realtime {

using services::RoomInfo;

LobbyFeed::LobbyFeed(RedisConnection& commands, RedisConnection& feed, const std::string& nodeId,
                     DirectoryListener& listener, OwnEntry ownEntry, server::LogSink log)
    : commands_(commands),
      feed_(feed),
      nodeId_(nodeId),
      listener_(listener),
      ownEntry_(std::move(ownEntry)),
      log_(std::move(log)) {}

void LobbyFeed::Start() {
  feed_.OnPush([this](const RedisReply& reply) { OnPush(reply); });
  feed_.OnConnected([this] {
    // A new connection starts without subscriptions. Until Redis confirms this one, a Resync
    // prompted by the command connection returns at once.
    subscribed_ = false;
    feed_.Command({"PSUBSCRIBE", std::string(directory::kLobbyPrefix) + "*"});
  });
}

void LobbyFeed::Ping() {
  if (feed_.connected()) feed_.Command({"PING"}, [](const RedisReply*) {});
}

void LobbyFeed::OnPush(const RedisReply& reply) {
  if (!reply.IsArray() || reply.elements.empty()) return;
  const std::string& kind = reply.elements[0].text;
  if (kind == "psubscribe") {
    // The scan starts only once the subscription stands, so a change made while it runs arrives as
    // a message instead of being missed.
    subscribed_ = true;
    return Resync();
  }
  // A pattern message has four parts: kind, pattern, channel and text.
  if (kind != "pmessage" || reply.elements.size() != 4) return;
  const std::string& channel = reply.elements[2].text;
  const std::string& message = reply.elements[3].text;
  // Only the first newline separates, so the listing may contain more of them: "n1", a newline and
  // the rest gives node n1.
  const auto newline = message.find('\n');
  if (!channel.starts_with(directory::kLobbyPrefix) || newline == std::string::npos) return;
  const std::string node = message.substr(0, newline);
  const auto info = directory::DecodeListing(std::string_view(message).substr(newline + 1));
  // The pattern also matches what this node publishes itself; those messages are dropped here.
  if (!info || node == nodeId_) return;
  OnListing(channel.substr(directory::kLobbyPrefix.size()), node, *info);
}

void LobbyFeed::OnListing(const std::string& app, const std::string& node, const RoomInfo& info) {
  // Noted for removals as well, so that a scan that read the entry before it was deleted cannot
  // bring the room back.
  if (scanning_) touched_.insert({app, info.name});
  if (!info.removed) return Set(app, node, info);
  // A removal by a node that no longer holds the name (another took it over) changes nothing.
  auto known = remote_.find(app);
  if (known == remote_.end()) return;
  auto it = known->second.nodes.find(info.name);
  // If B took a name over from A and A's removal arrives late, the holder on record is B and the
  // listing stays.
  if (it != known->second.nodes.end() && it->second == node) Erase(app, info.name);
}

void LobbyFeed::Set(const std::string& app, const std::string& node, const RoomInfo& info) {
  // A hidden room is forgotten altogether, node included, so Sweep does not ask after a node on
  // its account.
  if (!info.isVisible) return Erase(app, info.name);
  Application& known = remote_[app];
  known.listed.insert_or_assign(info.name, info);
  known.nodes.insert_or_assign(info.name, node);
  listener_.RemoteListingChanged(app, info.name);
}

void LobbyFeed::Erase(const std::string& app, const std::string& name) {
  auto known = remote_.find(app);
  if (known == remote_.end()) return;
  known->second.nodes.erase(name);
  // Remembered before DropIfUnused, which may erase the application and leave the iterator
  // invalid. The listener hears only of names that were listed.
  const bool listed = known->second.listed.erase(name) > 0;
  DropIfUnused(known);
  if (listed) listener_.RemoteListingChanged(app, name);
}

const Listings& LobbyFeed::Of(const std::string& app) {
  // Creates the application if it has no rooms yet, so a lobby can hold an empty listing that
  // fills later. The holder count then keeps DropIfUnused from erasing the map behind the
  // reference.
  Application& known = remote_[app];
  ++known.holders;
  return known.listed;
}

void LobbyFeed::Release(const std::string& app) {
  auto known = remote_.find(app);
  if (known == remote_.end()) return;
  --known->second.holders;
  DropIfUnused(known);
}

void LobbyFeed::DropIfUnused(Applications::iterator known) {
  if (known->second.holders == 0 && known->second.listed.empty() && known->second.nodes.empty())
    remote_.erase(known);
}

void LobbyFeed::Resync() {
  // Called when either connection comes up; whichever is ready last gets past this line.
  if (!commands_.connected() || !subscribed_) return;
  touched_.clear();
  scanning_ = true;
  // Each scan keeps its own number. When a later resync raises the counter, the earlier scan's
  // remaining replies are ignored and it never applies its partial result.
  const std::uint64_t resync = ++resync_;
  auto found = std::make_shared<std::vector<Found>>();
  directory::ScanHashes(commands_, std::string(directory::kRoomPrefix) + "*",
                        {[this, resync] { return resync == resync_; },
                         [found](const std::string&, const directory::Fields& fields) {
                           auto app = fields.find("app");
                           auto node = fields.find("node");
                           auto info = fields.find("info");
                           // A name that was claimed but not yet announced has only its node
                           // field, and is passed over here.
                           if (app == fields.end() || node == fields.end() || info == fields.end()) return;
                           if (auto listing = directory::DecodeListing(info->second))
                             found->push_back({app->second, node->second, std::move(*listing)});
                         },
                         [this, found] { ApplyScan(*found); }});
}

void LobbyFeed::ApplyScan(const std::vector<Found>& found) {
  std::set<RoomKey> present;
  for (const Found& room : found) {
    if (room.node == nodeId_) {
      ownEntry_(room.app, room.info.name);
      continue;
    }
    RoomKey key{room.app, room.info.name};
    present.insert(key);
    // A message heard during the scan is newer than what the scan may have read, so it wins.
    if (!touched_.contains(key)) Set(room.app, room.node, room.info);
  }
  // Erasing may let an application go, so the names are gathered first.
  std::vector<RoomKey> gone;
  for (const auto& [app, known] : remote_) {
    for (const auto& [name, node] : known.nodes) {
      // Known before, absent from the scan and not mentioned meanwhile: the room ended while this
      // node was not listening.
      if (!present.contains({app, name}) && !touched_.contains({app, name})) gone.emplace_back(app, name);
    }
  }
  for (const auto& [app, name] : gone) Erase(app, name);
  scanning_ = false;
  touched_.clear();
}

void LobbyFeed::Sweep() {
  // Gathered into a set so that a node with many rooms is asked after once.
  std::set<std::string> nodes;
  for (const auto& [app, known] : remote_) {
    for (const auto& [name, node] : known.nodes) nodes.insert(node);
  }
  for (const std::string& node : nodes) {
    commands_.Command({"EXISTS", directory::NodeKey(node)}, [this, node](const RedisReply* reply) {
      // Only a plain 0 counts as gone. A lost connection or an error answer leaves the rooms
      // listed until a later sweep.
      if (reply && reply->type == RedisReply::Type::kInteger && reply->integer == 0) Expired(node);
    });
  }
}

void LobbyFeed::Expired(const std::string& node) {
  log_("node " + node + " is gone: its rooms leave the directory");
  std::vector<RoomKey> gone;
  // Looked up anew when the answer arrives, since rooms may have changed hands after the question
  // was sent.
  for (const auto& [app, known] : remote_) {
    for (const auto& [name, holder] : known.nodes) {
      if (holder == node) gone.emplace_back(app, name);
    }
  }
  for (const auto& [app, name] : gone) {
    // Several nodes may find the same node gone. The deletion is conditional on the holder, so a
    // later one does not remove an entry that a live node has since claimed.
    directory::DeleteRoom(commands_, app, name, node);
    Erase(app, name);
  }
}

}  // namespace ww::realtime
