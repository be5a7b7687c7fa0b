// What the lobbies of this node list of the other nodes' rooms: read from the room entries by a
// scan whenever the feed or the command connection is made again, and kept up to date from the
// listings the other nodes publish. The rooms of a node whose registration expired are taken out
// of the directory by the sweep. Runs on the protocol loop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/realtime/realtime_types.h"
#include "servers/common/server_log.h"
#include "servers/realtime/directory/redis_connection.h"

namespace ww::realtime {

// The rooms of other nodes that a lobby lists, by name.
using Listings = std::map<std::string, services::RoomInfo, std::less<>>;

class DirectoryListener {
 public:
  virtual ~DirectoryListener() = default;
  // The listing of another node's room changed, or it is no longer listed.
  virtual void RemoteListingChanged(const std::string& app, const std::string& name) = 0;
};

class LobbyFeed {
 public:
  // A scan found an entry of this node's; the owner keeps it or deletes it.
  using OwnEntry = std::function<void(const std::string& app, const std::string& name)>;

  // `feed` is the connection it subscribes with; `commands` reads and deletes entries.
  LobbyFeed(RedisConnection& commands, RedisConnection& feed, const std::string& nodeId,
            DirectoryListener& listener, OwnEntry ownEntry, server::LogSink log);

  // Installs its handlers on the feed's connection; before that connection starts.
  void Start();
  // Reads every entry afresh, once the feed is subscribed and the commands connected.
  void Resync();
  // Asks after the nodes whose rooms are listed; the rooms of those that are gone end.
  void Sweep();
  // Shows the feed still hears Redis, or has it dropped and made again.
  void Ping();

  // The reference stays valid until the Release that matches this call.
  const Listings& Of(const std::string& app);
  void Release(const std::string& app);
  // That name is no longer listed for another node (it is this node's now, or its room has gone).
  void Erase(const std::string& app, const std::string& name);

 private:
  using RoomKey = std::pair<std::string, std::string>;  // application, name
  // Kept while a lobby of this node holds its listings or another node has rooms of it.
  struct Application {
    Listings listed;
    std::map<std::string, std::string, std::less<>> nodes;  // by room name
    int holders = 0;
  };
  using Applications = std::map<std::string, Application, std::less<>>;
  struct Found {
    std::string app;
    std::string node;
    services::RoomInfo info;
  };

  void OnPush(const RedisReply& reply);
  void OnListing(const std::string& app, const std::string& node, const services::RoomInfo& info);
  void Set(const std::string& app, const std::string& node, const services::RoomInfo& info);
  void ApplyScan(const std::vector<Found>& found);
  void Expired(const std::string& node);
  void DropIfUnused(Applications::iterator known);

  RedisConnection& commands_;
  RedisConnection& feed_;
  const std::string& nodeId_;
  DirectoryListener& listener_;
  OwnEntry ownEntry_;
  server::LogSink log_;
  bool subscribed_ = false;
  Applications remote_;
  // A resync in progress takes the scan's word only for rooms no message has spoken of since.
  std::uint64_t resync_ = 0;
  bool scanning_ = false;
  std::set<RoomKey> touched_;  // while scanning
};

}  // namespace ww::realtime
