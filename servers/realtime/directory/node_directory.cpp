// Node registration, claiming and locating room names, and writing this node's rooms.
#include "servers/realtime/directory/node_directory.h"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "servers/realtime/directory/directory_store.h"

namespace ww::realtime {

using services::RoomInfo;
using namespace directory;

namespace {

// The name becomes this node's unless a live node holds it; a dead node's entry is taken over.
// Answers {0, ""} when the name is this node's, {1, url} when a live node holds it.
constexpr const char* kClaimScript = R"(
local owner = redis.call('HGET', KEYS[1], 'node')
if owner and owner ~= ARGV[1] then
  local url = redis.call('HGET', ARGV[2] .. owner, 'url')
  if url then return {1, url} end
  redis.call('DEL', KEYS[1])
end
redis.call('HSETNX', KEYS[1], 'node', ARGV[1])
return {0, ''})";

// {0, ""} held here, {1, url} held by a live node, {2, ""} held by none, {3, node}: held by a
// node that is gone, whose entry this removed.
constexpr const char* kLocateScript = R"(
local owner = redis.call('HGET', KEYS[1], 'node')
if not owner then return {2, ''} end
if owner == ARGV[1] then return {0, ''} end
local url = redis.call('HGET', ARGV[2] .. owner, 'url')
if url then return {1, url} end
redis.call('DEL', KEYS[1])
return {3, owner})";

// Ten seconds at a time scale of 4 become "2500". The floor of 1 matters because PEXPIRE with 0
// would delete the key at once.
std::string Milliseconds(double seconds, double timeScale) {
  return std::to_string(std::max<long long>(1, static_cast<long long>(seconds * 1000 / timeScale)));
}

// Divides by the same scale as Milliseconds, so the refresh timer and the expiry keep their
// proportion at any time scale.
std::chrono::steady_clock::duration Scaled(double seconds, double timeScale) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds / timeScale));
}

std::string HostOf(const std::string& address) {
  std::string host, port;
  SplitHostPort(address, host, port);
  return host;
}

std::string PortOf(const std::string& address) {
  std::string host, port;
  SplitHostPort(address, host, port);
  return port;
}

// The {code, text} answer of the scripts, or nullopt for anything else.
std::optional<std::pair<long long, std::string>> ScriptAnswer(const RedisReply* reply) {
  // A null reply, an error or any other shape gives nullopt, which the callers turn into a default
  // Placement.
  if (!reply || !reply->IsArray() || reply->elements.size() != 2) return std::nullopt;
  const RedisReply& code = reply->elements[0];
  const RedisReply& text = reply->elements[1];
  if (code.type != RedisReply::Type::kInteger || !text.IsString()) return std::nullopt;
  return std::make_pair(code.integer, text.text);
}

}  // namespace

std::string TokenNode(std::string_view token) {
  // The last dot separates, so a node id may contain dots itself: "eu.1.abc" gives "eu.1". A token
  // without a dot gives an empty string.
  const auto dot = token.rfind('.');
  return dot == std::string_view::npos ? std::string{} : std::string(token.substr(0, dot));
}

// Ordinary commands and the subscription use separate connections, each with its own retry. The
// lobby feed keeps a reference to the node id inside the settings passed in, so those must outlive
// this object.
NodeDirectory::NodeDirectory(boost::asio::io_context& loop, const ServerSettings& settings,
                             std::string publicUrl, DirectoryListener& listener,
                             std::function<NodeLoad()> load, server::LogSink log)
    : loop_(loop),
      settings_(settings),
      publicUrl_(std::move(publicUrl)),
      load_(std::move(load)),
      log_(std::move(log)),
      commands_(loop, HostOf(settings.redis), PortOf(settings.redis), "directory",
                {Scaled(kRetrySeconds, settings.timeScale)}, log_),
      subscriber_(loop, HostOf(settings.redis), PortOf(settings.redis), "lobby feed",
                  {Scaled(kRetrySeconds, settings.timeScale)}, log_),
      feed_(
          commands_, subscriber_, settings.nodeId, listener,
          [this](const std::string& app, const std::string& name) { OwnEntry(app, name); }, log_),
      refresh_(loop) {}

NodeDirectory::~NodeDirectory() = default;

void NodeDirectory::Start() {
  log_("node " + settings_.nodeId + " shares its rooms through redis " + settings_.redis + " as " +
       publicUrl_);
  // The handlers are installed before either connection starts, so the first connect is not
  // missed.
  commands_.OnConnected([this] { Connected(); });
  feed_.Start();
  commands_.Start();
  subscriber_.Start();
  ScheduleRefresh();
}

void NodeDirectory::Stop() {
  if (std::exchange(stopping_, true)) return;
  refresh_.cancel();
  subscriber_.Stop();
  // Nothing can be deleted without a connection. The registration then runs out by itself, and
  // another node's sweep or claim clears the rooms.
  if (!commands_.connected()) {
    commands_.Stop();
    return;
  }
  // Deleted directly rather than through Withdraw, because Flush does nothing once stopping_ is
  // set.
  for (const auto& [key, info] : own_) DeleteRoom(commands_, key.first, key.second, settings_.nodeId);
  own_.clear();
  commands_.Command({"DEL", NodeKey(settings_.nodeId)});
  // Redis answers a connection's commands in order, so this reply shows that the deletions before
  // it have been carried out. The callback uses this object, which must live until then.
  commands_.Command({"PING"}, [this](const RedisReply*) { commands_.Stop(); });
}

// A new connection: the registration and this node's rooms go in again, since Redis may have
// lost them, and the lobby listings are read afresh.
void NodeDirectory::Connected() {
  // The registration goes in before the rooms: the claim script on another node takes over any
  // room whose holder has no url on record.
  Refresh();
  // Added to what is already waiting, so names withdrawn during the outage are still deleted by
  // the same Flush.
  for (const auto& [key, info] : own_) dirty_.insert(key);
  Flush();
  feed_.Resync();
}

// An entry of this node's that a scan found: left over from a room that ended while Redis was away.
void NodeDirectory::OwnEntry(const std::string& app, const std::string& name) {
  // A room this node still runs is in own_ and keeps its entry.
  if (!own_.contains({app, name})) DeleteRoom(commands_, app, name, settings_.nodeId);
}

void NodeDirectory::ScheduleRefresh() {
  refresh_.expires_after(Scaled(kRefreshSeconds, settings_.timeScale));
  refresh_.async_wait([this](const boost::system::error_code& error) {
    // Cancelling the timer reports an error; the stopping_ check covers a wait that had already
    // completed when Stop ran.
    if (error || stopping_) return;
    if (commands_.connected()) {
      Refresh();
      feed_.Sweep();
    }
    feed_.Ping();
    // Armed again only after this round's work, so there is one wait pending at a time.
    ScheduleRefresh();
  });
}

void NodeDirectory::Refresh() {
  const NodeLoad load = load_();
  const std::string key = NodeKey(settings_.nodeId);
  commands_.Command({"HSET", key, "url", publicUrl_, "rooms", std::to_string(load.rooms), "connections",
                     std::to_string(load.connections)});
  // HSET does not give a key a lifetime, so it is renewed after each write. When the refreshes
  // stop, the key disappears, and that is how other nodes learn that this one is gone.
  commands_.Command({"PEXPIRE", key, Milliseconds(kExpirySeconds, settings_.timeScale)});
  // The loads of other nodes serve LessLoadedNode, which answers empty when neither target is set,
  // so the scan is spared then.
  if (settings_.roomTarget > 0 || settings_.connectionTarget > 0) ReadNodes();
}

void NodeDirectory::ReadNodes() {
  // A newer read makes the older one's callbacks stop, so a slow scan cannot overwrite a fresher
  // result.
  const std::uint64_t scan = ++nodeScan_;
  auto found = std::make_shared<std::map<std::string, NodeEntry, std::less<>>>();
  ScanHashes(
      commands_, std::string(kNodePrefix) + "*",
      {[this, scan] { return scan == nodeScan_; },
       [found](const std::string& key, const Fields& fields) {
         auto url = fields.find("url");
         // A registration that expired between the listing of its key and the reading of its
         // fields arrives empty and is skipped.
         if (url == fields.end()) return;
         auto count = [&](const char* field) -> std::size_t {
           // A missing count reads as 0, and so does text that does not start with a number.
           auto it = fields.find(field);
           return it == fields.end() ? 0 : std::strtoull(it->second.c_str(), nullptr, 10);
         };
         (*found)[key.substr(kNodePrefix.size())] = {url->second, {count("rooms"), count("connections")}};
       },
       [this, found] {
         // The map is replaced whole, so nodes that have gone drop out without being looked for.
         nodes_ = std::move(*found);
         knownNodes_.store(nodes_.size());
       }});
}

std::string NodeDirectory::LessLoadedNode() const {
  const NodeLoad here = load_();
  // A target of 0 or less switches that limit off, and reaching a target already counts as over.
  // With a target of 100 rooms, the hundredth room makes this true.
  const bool over =
      (settings_.roomTarget > 0 && here.rooms >= static_cast<std::size_t>(settings_.roomTarget)) ||
      (settings_.connectionTarget > 0 &&
       here.connections >= static_cast<std::size_t>(settings_.connectionTarget));
  if (!over) return {};
  // Pairs compare connections first and rooms only on a tie: 10 connections with 5 rooms rank
  // below 12 with 1.
  auto rank = [](const NodeLoad& load) { return std::make_pair(load.connections, load.rooms); };
  const NodeEntry* best = nullptr;
  for (const auto& [id, entry] : nodes_) {
    if (id != settings_.nodeId && (!best || rank(entry.load) < rank(best->load))) best = &entry;
  }
  // The other node must be strictly less loaded, so two equally full nodes do not send clients
  // back and forth. The figures for other nodes date from the last completed scan, while those for
  // this node are current.
  return best && rank(best->load) < rank(here) ? best->url : std::string{};
}

void NodeDirectory::Claim(const std::string& app, const std::string& name,
                          std::function<void(Placement)> done) {
  // The script runs as one step in Redis, so of two nodes claiming a free name at once, one gets
  // it and the other is told the winner's url. Claiming a name this node already holds succeeds
  // again.
  commands_.Command(
      {"EVAL", kClaimScript, "1", directory::RoomKey(app, name), settings_.nodeId, std::string(kNodePrefix)},
      [done = std::move(done)](const RedisReply* reply) {
        const auto answer = ScriptAnswer(reply);
        // The caller gets an answer in this case too, as a default Placement that names no url.
        if (!answer) return done({});
        if (answer->first == 0) return done({Placement::Where::kHere, {}});
        done({Placement::Where::kElsewhere, answer->second});
      });
}

void NodeDirectory::Locate(const std::string& app, const std::string& name,
                           std::function<void(Placement)> done) {
  // Unlike Claim, this never takes the name; the one thing it changes is to remove an entry left
  // by a node that is gone.
  commands_.Command(
      {"EVAL", kLocateScript, "1", directory::RoomKey(app, name), settings_.nodeId, std::string(kNodePrefix)},
      [this, app, name, done = std::move(done)](const RedisReply* reply) {
        const auto answer = ScriptAnswer(reply);
        if (!answer) return done({});
        switch (answer->first) {
          case 0:
            return done({Placement::Where::kHere, {}});
          case 1:
            return done({Placement::Where::kElsewhere, answer->second});
          case 3: {
            // The entry was a gone node's: every lobby hears that its room has ended.
            RoomInfo removed;
            removed.name = name;
            removed.removed = true;
            // The script has already deleted the entry, so only the message remains. It goes out
            // under the gone node's id because feeds ignore a removal from anyone but the holder
            // they know.
            commands_.Command({"PUBLISH", LobbyChannel(app), answer->second + "\n" + EncodeListing(removed)});
            // Takes effect here at once; when the message comes back through the feed, it finds
            // nothing left to erase.
            feed_.Erase(app, name);
            return done({Placement::Where::kNowhere, {}});
          }
          // Code 2: no node holds the name.
          default:
            return done({Placement::Where::kNowhere, {}});
        }
      });
}

// Does not compare the id with this node's own, so asking for that one answers kElsewhere with
// this node's url.
void NodeDirectory::LocateNode(const std::string& node, std::function<void(Placement)> done) {
  commands_.Command({"HGET", NodeKey(node), "url"}, [done = std::move(done)](const RedisReply* reply) {
    if (!reply || reply->IsError()) return done({});
    // A missing key or field answers nil, which is not a string: the node is not registered. A
    // failed command was sorted out above and stays distinct from that.
    if (!reply->IsString()) return done({Placement::Where::kNowhere, {}});
    done({Placement::Where::kElsewhere, reply->text});
  });
}

void NodeDirectory::Announce(const std::string& app, const RoomInfo& info) {
  // Another node's listing of the name, if it had one, is stale: the name is this node's now.
  feed_.Erase(app, info.name);
  RoomKey key{app, info.name};
  // The key is copied into own_ here because the next step moves it away.
  own_.insert_or_assign(key, info);
  MarkDirty(std::move(key));
}

void NodeDirectory::Withdraw(const std::string& app, const std::string& name) {
  RoomKey key{app, name};
  own_.erase(key);
  // The name is marked although its room is gone from own_; Write takes that absence as the order
  // to delete.
  MarkDirty(std::move(key));
}

void NodeDirectory::MarkDirty(RoomKey key) {
  dirty_.insert(std::move(key));
  // Changes made before the posted Flush runs share it. Three Announce calls for one room in a row
  // lead to a single write and message, with the last state.
  if (!std::exchange(flushPosted_, true)) boost::asio::post(loop_, [this] { Flush(); });
}

void NodeDirectory::Flush() {
  // Cleared before the early returns, so a change made later can post another Flush.
  flushPosted_ = false;
  if (stopping_) return;
  // Without Redis the changes wait: the next connection writes every room of this node again.
  if (!commands_.connected()) return;
  // The latest state is looked up in own_ for each name, so a room withdrawn and announced again
  // before this point is simply written.
  for (const RoomKey& key : dirty_) Write(key);
  dirty_.clear();
}

void NodeDirectory::Write(const RoomKey& key) {
  const auto& [app, name] = key;
  auto it = own_.find(key);
  if (it == own_.end()) return DeleteRoom(commands_, app, name, settings_.nodeId);
  const RoomInfo& info = it->second;
  const std::string listing = EncodeListing(info);
  // The entry is written before the message goes out, so a node that hears the message and then
  // scans finds this listing or a newer one.
  commands_.Command({"HSET", directory::RoomKey(app, name), "app", app, "node", settings_.nodeId, "players",
                     std::to_string(info.playerCount), "max", std::to_string(info.maxPlayers), "open",
                     info.isOpen ? "1" : "0", "visible", info.isVisible ? "1" : "0", "private",
                     info.isPrivate ? "1" : "0", "info", listing});
  commands_.Command({"PUBLISH", LobbyChannel(app), settings_.nodeId + "\n" + listing});
}

}  // namespace ww::realtime
