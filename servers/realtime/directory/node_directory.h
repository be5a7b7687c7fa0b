// The directory that several nodes share in Redis: which node holds each room name, and each
// node's address and load under a key that expires unless the node refreshes it; the lobby
// listings of the other nodes come through its feed. Runs on the protocol loop; every answer comes
// through a callback, and one that Redis cannot give comes as "unknown" rather than never.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/services/realtime/realtime_types.h"
#include "servers/common/server_log.h"
#include "servers/realtime/directory/lobby_feed.h"
#include "servers/realtime/directory/redis_connection.h"
#include "servers/realtime/settings.h"

namespace ww::realtime {

// Where the directory says a room name is held.
struct Placement {
  enum class Where {
    kHere,       // by this node (for a create: the name is now this node's)
    kElsewhere,  // by the live node at url
    kNowhere,    // by no node, or by one that is gone
    kUnknown,    // Redis did not answer
  };
  Where where = Where::kUnknown;
  std::string url;
};

struct NodeLoad {
  std::size_t rooms = 0;
  std::size_t connections = 0;
};

class NodeDirectory {
 public:
  // Refreshed this often, and expiring after this long, in real time divided by the time scale.
  static constexpr double kRefreshSeconds = 3;
  static constexpr double kExpirySeconds = 10;
  static constexpr double kRetrySeconds = 1;

  NodeDirectory(boost::asio::io_context& loop, const ServerSettings& settings, std::string publicUrl,
                DirectoryListener& listener, std::function<NodeLoad()> load, server::LogSink log);
  ~NodeDirectory();
  NodeDirectory(const NodeDirectory&) = delete;
  NodeDirectory& operator=(const NodeDirectory&) = delete;

  void Start();
  // Takes this node's rooms and registration out of Redis, then lets Redis go.
  void Stop();

  // For a new room: the name becomes this node's unless a live node holds it.
  void Claim(const std::string& app, const std::string& name, std::function<void(Placement)> done);
  // For a join of a room this node does not hold.
  void Locate(const std::string& app, const std::string& name, std::function<void(Placement)> done);
  // For a rejoin whose token names another node: that node's address while it is live.
  void LocateNode(const std::string& node, std::function<void(Placement)> done);

  // A room of this node was created or its listing changed, or it ended; written once per pass.
  void Announce(const std::string& app, const services::RoomInfo& info);
  void Withdraw(const std::string& app, const std::string& name);

  // The address of the least loaded live node when this one is past a target of its settings and
  // that node carries fewer connections (or as many and fewer rooms); empty otherwise. From the
  // node entries as the last refresh read them.
  std::string LessLoadedNode() const;
  // The nodes (this one included) that the last reading of their loads found; safe from any thread.
  std::size_t knownNodes() const { return knownNodes_.load(); }

  // What other nodes list for that application; the reference stays valid until Release.
  const Listings& Remote(const std::string& app) { return feed_.Of(app); }
  // No lobby of this node lists that application any more.
  void Release(const std::string& app) { feed_.Release(app); }

 private:
  using RoomKey = std::pair<std::string, std::string>;  // application, name
  struct NodeEntry {
    std::string url;
    NodeLoad load;
  };

  void Connected();
  void Refresh();
  void ReadNodes();
  void ScheduleRefresh();
  void MarkDirty(RoomKey key);
  void Flush();
  void Write(const RoomKey& key);
  void OwnEntry(const std::string& app, const std::string& name);

  boost::asio::io_context& loop_;
  const ServerSettings& settings_;
  std::string publicUrl_;
  std::function<NodeLoad()> load_;
  server::LogSink log_;
  RedisConnection commands_;
  RedisConnection subscriber_;
  LobbyFeed feed_;
  boost::asio::steady_timer refresh_;
  bool stopping_ = false;

  std::map<RoomKey, services::RoomInfo> own_;
  std::set<RoomKey> dirty_;
  bool flushPosted_ = false;

  // The live nodes by id, read at each refresh when this node has a target.
  std::map<std::string, NodeEntry, std::less<>> nodes_;
  std::atomic<std::size_t> knownNodes_{0};
  std::uint64_t nodeScan_ = 0;
};

// The node a rejoin token was given out by; empty for a token of no node.
std::string TokenNode(std::string_view token);

}  // namespace ww::realtime
