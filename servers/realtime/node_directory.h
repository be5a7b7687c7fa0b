// The directory that several nodes share in Redis: which node holds each room name, each node's
// address and load under a key that expires unless the node refreshes it, and the lobby listings
// of every node's rooms, kept here for the lobbies of this node from a scan and the changes the
// other nodes publish. Runs on the protocol loop; every answer comes through a callback, and one
// that Redis cannot give comes as "unknown" rather than never.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/realtime/realtime_types.h"
#include "servers/common/server_log.h"
#include "servers/realtime/redis_connection.h"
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

// The rooms of other nodes that a lobby lists, by name.
using Listings = std::map<std::string, services::RoomInfo, std::less<>>;

class DirectoryListener {
 public:
  virtual ~DirectoryListener() = default;
  // The listing of another node's room changed, or it is no longer listed.
  virtual void RemoteListingChanged(const std::string& app, const std::string& name) = 0;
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

  // What other nodes list for that application; the reference stays valid.
  const Listings& Remote(const std::string& app);

 private:
  using RoomKey = std::pair<std::string, std::string>;  // application, name
  struct RemoteApplication {
    Listings listed;
    std::map<std::string, std::string, std::less<>> nodes;  // by room name
  };
  struct Found {
    std::string app;
    std::string node;
    services::RoomInfo info;
  };
  using Fields = std::map<std::string, std::string, std::less<>>;
  // Reads every hash whose key matches: `each` gets each one's key and fields, and `done` runs
  // once all are read, unless `current` has turned false or the connection was lost.
  struct Scanner {
    std::function<bool()> current;
    std::function<void(const std::string& key, const Fields& fields)> each;
    std::function<void()> done;
  };

  struct NodeEntry {
    std::string url;
    NodeLoad load;
  };

  void Connected();
  void Refresh();
  void ReadNodes();
  void ScheduleRefresh();
  void Flush();
  void Write(const RoomKey& key);
  void Delete(const std::string& app, const std::string& name, const std::string& node);
  void OnPush(const RedisReply& reply);
  void OnListing(const std::string& app, const std::string& node, const services::RoomInfo& info);
  void SetRemote(const std::string& app, const std::string& node, const services::RoomInfo& info);
  void EraseRemote(const std::string& app, const std::string& name);
  void Resync();
  void ScanHashes(const std::string& pattern, const std::string& cursor, const Scanner& scanner);
  void ApplyScan(const std::vector<Found>& found);
  void Sweep();
  void Expired(const std::string& node);
  std::string Listing(const services::RoomInfo& info) const;

  boost::asio::io_context& loop_;
  const ServerSettings& settings_;
  std::string publicUrl_;
  DirectoryListener& listener_;
  std::function<NodeLoad()> load_;
  server::LogSink log_;
  RedisConnection commands_;
  RedisConnection subscriber_;
  boost::asio::steady_timer refresh_;
  bool subscribed_ = false;
  bool stopping_ = false;

  std::map<RoomKey, services::RoomInfo> own_;
  std::set<RoomKey> dirty_;
  bool flushPosted_ = false;

  std::map<std::string, RemoteApplication, std::less<>> remote_;
  // The live nodes by id, read at each refresh when this node has a target.
  std::map<std::string, NodeEntry, std::less<>> nodes_;
  std::uint64_t nodeScan_ = 0;
  // A resync in progress takes the scan's word only for rooms no message has spoken of since.
  std::uint64_t resync_ = 0;
  bool scanning_ = false;
  std::set<RoomKey> touched_;  // while scanning
};

// The node a rejoin token was given out by; empty for a token of no node.
std::string TokenNode(std::string_view token);

}  // namespace ww::realtime
