// The room directory, node registration and shared lobby listings in Redis.
//
// Keys: "ww:node:<id>" (hash: url, rooms, connections; expiring), "ww:room:<app>:<name>" (hash:
// app, node, players, max, open, visible, private, and info, the room's listing in the wire
// format), and the channel "ww:lobby:<app>" that carries "<node>\n<listing>" on every change.
// Application keys carry their own lengths, so no name makes one room's key another's.
#include "servers/realtime/node_directory.h"

#include <boost/asio/post.hpp>
#include <chrono>
#include <cstdlib>

#include "platform/services/realtime/wire.h"

namespace ww::realtime {

using services::RoomInfo;
namespace wire = services::wire;

namespace {

// Shares room ownership between nodes through Redis over two connections, one for commands and one
// for the lobby feed. Local changes go from Announce or Withdraw into own_ and dirty_, and a
// posted Flush writes and publishes them. Other nodes' changes arrive in OnPush and end in
// SetRemote or EraseRemote, which keep remote_ and tell the listener. Once both the command
// connection and the subscription are up, a scan reconciles remote_ with Redis, the feed winning
// over the scan. A timer renews this node's expiring key and drops the rooms of nodes whose key
// has gone.
constexpr const char* kNodePrefix = "ww:node:";
constexpr const char* kRoomPrefix = "ww:room:";
constexpr const char* kLobbyPrefix = "ww:lobby:";
// Redis takes COUNT as a hint: a page may hold more keys than this, or none before the scan has
// ended.
constexpr const char* kScanCount = "200";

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

// Deletes a room's entry only while the node named still holds it.
constexpr const char* kDeleteScript = R"(
if redis.call('HGET', KEYS[1], 'node') == ARGV[1] then redis.call('DEL', KEYS[1]) end
return 0)";

std::string RoomKeyOf(const std::string& app, const std::string& name) {
  return kRoomPrefix + app + ":" + name;
}

// 10 s at a time scale of 4 gives "2500". The floor of 1 matters because PEXPIRE with zero deletes
// the key at once.
std::string Milliseconds(double seconds, double timeScale) {
  return std::to_string(std::max<long long>(1, static_cast<long long>(seconds * 1000 / timeScale)));
}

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

// The one room of a listing in the wire format, or nullopt.
std::optional<RoomInfo> DecodeListing(std::string_view frame) {
  auto decoded = wire::DecodeServerFrame(frame);
  // Listing() writes one message holding one room, so any other shape is rejected whole rather
  // than read in part.
  if (!decoded.ok() || decoded.messages.size() != 1) return std::nullopt;
  auto* list = std::get_if<wire::RoomList>(&decoded.messages.front());
  if (!list || list->rooms.size() != 1) return std::nullopt;
  return std::move(list->rooms.front());
}

// The {code, text} answer of the scripts, or nullopt for anything else.
std::optional<std::pair<long long, std::string>> ScriptAnswer(const RedisReply* reply) {
  // A missing reply and an error both end as nullopt, which Claim and Locate pass on as kUnknown.
  if (!reply || !reply->IsArray() || reply->elements.size() != 2) return std::nullopt;
  const RedisReply& code = reply->elements[0];
  const RedisReply& text = reply->elements[1];
  if (code.type != RedisReply::Type::kInteger || !text.IsString()) return std::nullopt;
  return std::make_pair(code.integer, text.text);
}

}  // namespace

// Splits at the last dot, so a node id may contain dots itself: "a.b.xyz" gives "a.b".
std::string TokenNode(std::string_view token) {
  const auto dot = token.rfind('.');
  return dot == std::string_view::npos ? std::string{} : std::string(token.substr(0, dot));
}

// Both connections go to the same Redis: a subscribed one serves for pushes, so ordinary commands
// need the other. They are built from the member log_, since the parameter has been moved from by
// then; log_ must therefore stay declared before them. The settings and the listener are kept by
// reference and must outlive the directory.
NodeDirectory::NodeDirectory(boost::asio::io_context& loop, const ServerSettings& settings,
                             std::string publicUrl, DirectoryListener& listener,
                             std::function<NodeLoad()> load, server::LogSink log)
    : loop_(loop),
      settings_(settings),
      publicUrl_(std::move(publicUrl)),
      listener_(listener),
      load_(std::move(load)),
      log_(std::move(log)),
      commands_(loop, HostOf(settings.redis), PortOf(settings.redis), "directory",
                {Scaled(kRetrySeconds, settings.timeScale)}, log_),
      subscriber_(loop, HostOf(settings.redis), PortOf(settings.redis), "lobby feed",
                  {Scaled(kRetrySeconds, settings.timeScale)}, log_),
      refresh_(loop) {}

NodeDirectory::~NodeDirectory() = default;

void NodeDirectory::Start() {
  log_("node " + settings_.nodeId + " shares its rooms through redis " + settings_.redis + " as " +
       publicUrl_);
  // The callbacks are set before either connection starts, so the first connection already finds
  // them.
  commands_.OnConnected([this] { Connected(); });
  subscriber_.OnPush([this](const RedisReply& reply) { OnPush(reply); });
  subscriber_.OnConnected([this] {
    // A new connection carries no subscription; Resync holds off until OnPush sees Redis confirm
    // this one.
    subscribed_ = false;
    // One pattern covers the lobbies of every application, including those this node has not met
    // yet.
    subscriber_.Command({"PSUBSCRIBE", std::string(kLobbyPrefix) + "*"});
  });
  commands_.Start();
  subscriber_.Start();
  ScheduleRefresh();
}

// A second call does nothing. Without a connection the entries stay in Redis, and other nodes
// clear them once this node's registration has expired.
void NodeDirectory::Stop() {
  if (std::exchange(stopping_, true)) return;
  refresh_.cancel();
  subscriber_.Stop();
  if (!commands_.connected()) {
    commands_.Stop();
    return;
  }
  for (const auto& [key, info] : own_) Delete(key.first, key.second, settings_.nodeId);
  own_.clear();
  commands_.Command({"DEL", kNodePrefix + settings_.nodeId});
  // Redis answers in order, so a reply to this PING means the deletes queued before it have been
  // carried out.
  commands_.Command({"PING"}, [this](const RedisReply*) { commands_.Stop(); });
}

// A new connection: the registration and this node's rooms go in again, since Redis may have
// lost them, and the lobby listings are read afresh.
void NodeDirectory::Connected() {
  // The registration goes first: the scripts treat a room whose node has no url as a gone node's,
  // so another node's claim could take over rooms written ahead of it.
  Refresh();
  for (const auto& [key, info] : own_) dirty_.insert(key);
  Flush();
  // Does nothing while the subscription is still unconfirmed; its confirmation then starts the
  // scan.
  Resync();
}

// The timer fires once and is armed again by its own handler, also while Redis is away. At a time
// scale of 1, a registration written at 0 s lasts until 10 s, with further writes due at 3, 6 and
// 9 s, so a missed one does not end the node.
void NodeDirectory::ScheduleRefresh() {
  refresh_.expires_after(Scaled(kRefreshSeconds, settings_.timeScale));
  refresh_.async_wait([this](const boost::system::error_code& error) {
    // Stop's cancel arrives here as an error; stopping_ covers a wait that had already completed
    // when it was cancelled.
    if (error || stopping_) return;
    if (commands_.connected()) {
      Refresh();
      Sweep();
    }
    // Answered, or the connection is dropped and made again: a feed that went quiet is noticed.
    if (subscriber_.connected()) subscriber_.Command({"PING"}, [](const RedisReply*) {});
    ScheduleRefresh();
  });
}

void NodeDirectory::Refresh() {
  const NodeLoad load = load_();
  const std::string key = kNodePrefix + settings_.nodeId;
  commands_.Command({"HSET", key, "url", publicUrl_, "rooms", std::to_string(load.rooms), "connections",
                     std::to_string(load.connections)});
  // HSET leaves an existing expiry alone and gives a key it creates none, so this has to follow
  // each write.
  commands_.Command({"PEXPIRE", key, Milliseconds(kExpirySeconds, settings_.timeScale)});
  // Other nodes' loads serve only LessLoadedNode, which answers empty when neither target is set.
  if (settings_.roomTarget > 0 || settings_.connectionTarget > 0) ReadNodes();
}

void NodeDirectory::ReadNodes() {
  // A newer scan takes the next number, and replies to an older one are then dropped. Entries
  // gather in found and replace nodes_ in one step, so LessLoadedNode sees the last complete set
  // meanwhile, and nodes that have expired fall out.
  const std::uint64_t scan = ++nodeScan_;
  auto found = std::make_shared<std::map<std::string, NodeEntry, std::less<>>>();
  ScanHashes(std::string(kNodePrefix) + "*", "0",
             {[this, scan] { return scan == nodeScan_; },
              [found](const std::string& key, const Fields& fields) {
                // A key that expired between SCAN and HGETALL comes with no fields and is passed
                // over.
                auto url = fields.find("url");
                if (url == fields.end()) return;
                auto count = [&](const char* field) -> std::size_t {
                  auto it = fields.find(field);
                  return it == fields.end() ? 0 : std::strtoull(it->second.c_str(), nullptr, 10);
                };
                (*found)[key.substr(std::string_view(kNodePrefix).size())] = {
                    url->second, {count("rooms"), count("connections")}};
              },
              [this, found] { nodes_ = std::move(*found); }});
}

std::string NodeDirectory::LessLoadedNode() const {
  const NodeLoad here = load_();
  // A target counts only when positive, which is tested before the cast, so a negative one never
  // turns into a huge unsigned number.
  const bool over =
      (settings_.roomTarget > 0 && here.rooms >= static_cast<std::size_t>(settings_.roomTarget)) ||
      (settings_.connectionTarget > 0 &&
       here.connections >= static_cast<std::size_t>(settings_.connectionTarget));
  if (!over) return {};
  // Pairs compare connections first and rooms second. With a connection target of 100 and 120
  // connections here, nodes at (80, 12) and (80, 10) give the second one's url.
  auto rank = [](const NodeLoad& load) { return std::make_pair(load.connections, load.rooms); };
  const NodeEntry* best = nullptr;
  for (const auto& [id, entry] : nodes_) {
    if (id != settings_.nodeId && (!best || rank(entry.load) < rank(best->load))) best = &entry;
  }
  // Strictly less, so equally loaded nodes do not send peers to one another.
  return best && rank(best->load) < rank(here) ? best->url : std::string{};
}

// Redis runs a script as one step, so of two nodes claiming a free name at once only one gets it.
// The claim sets just the node field; the rest of the entry follows when the room is announced and
// flushed.
void NodeDirectory::Claim(const std::string& app, const std::string& name,
                          std::function<void(Placement)> done) {
  commands_.Command({"EVAL", kClaimScript, "1", RoomKeyOf(app, name), settings_.nodeId, kNodePrefix},
                    [done = std::move(done)](const RedisReply* reply) {
                      const auto answer = ScriptAnswer(reply);
                      // An empty Placement is kUnknown, which keeps "Redis did not answer" apart
                      // from "no node holds it".
                      if (!answer) return done({});
                      if (answer->first == 0) return done({Placement::Where::kHere, {}});
                      done({Placement::Where::kElsewhere, answer->second});
                    });
}

void NodeDirectory::Locate(const std::string& app, const std::string& name,
                           std::function<void(Placement)> done) {
  commands_.Command(
      {"EVAL", kLocateScript, "1", RoomKeyOf(app, name), settings_.nodeId, kNodePrefix},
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
            // Sent in the gone node's name, because OnListing heeds a removal only from the node
            // it has recorded as holder.
            commands_.Command({"PUBLISH", kLobbyPrefix + app, answer->second + "\n" + Listing(removed)});
            // Done at once rather than when the message returns on the feed; that later removal
            // then finds nothing to erase.
            EraseRemote(app, name);
            return done({Placement::Where::kNowhere, {}});
          }
          default:
            return done({Placement::Where::kNowhere, {}});
        }
      });
}

void NodeDirectory::LocateNode(const std::string& node, std::function<void(Placement)> done) {
  commands_.Command({"HGET", kNodePrefix + node, "url"}, [done = std::move(done)](const RedisReply* reply) {
    if (!reply || reply->IsError()) return done({});
    // Redis answers nil for a missing key, so a reply that is neither an error nor a string means
    // the registration has expired.
    if (!reply->IsString()) return done({Placement::Where::kNowhere, {}});
    done({Placement::Where::kElsewhere, reply->text});
  });
}

void NodeDirectory::Announce(const std::string& app, const RoomInfo& info) {
  // Another node's listing of the name, if it had one, is stale: the name is this node's now.
  EraseRemote(app, info.name);
  RoomKey key{app, info.name};
  // Only the latest listing is kept, so a room that changes five times in one pass is written and
  // published once.
  own_.insert_or_assign(key, info);
  dirty_.insert(std::move(key));
  if (!std::exchange(flushPosted_, true)) boost::asio::post(loop_, [this] { Flush(); });
}

void NodeDirectory::Withdraw(const std::string& app, const std::string& name) {
  RoomKey key{app, name};
  own_.erase(key);
  // With the name gone from own_, its dirty key makes Write delete the entry instead of setting
  // it.
  dirty_.insert(std::move(key));
  if (!std::exchange(flushPosted_, true)) boost::asio::post(loop_, [this] { Flush(); });
}

void NodeDirectory::Flush() {
  flushPosted_ = false;
  // Stop's deletes must be the last word: an Announce after it would otherwise write a room back.
  if (stopping_) return;
  // Without Redis the changes wait: the next connection writes every room of this node again.
  if (!commands_.connected()) return;
  for (const RoomKey& key : dirty_) Write(key);
  dirty_.clear();
}

void NodeDirectory::Write(const RoomKey& key) {
  const auto& [app, name] = key;
  auto it = own_.find(key);
  if (it == own_.end()) return Delete(app, name, settings_.nodeId);
  const RoomInfo& info = it->second;
  const std::string listing = Listing(info);
  commands_.Command({"HSET", RoomKeyOf(app, name), "app", app, "node", settings_.nodeId, "players",
                     std::to_string(info.playerCount), "max", std::to_string(info.maxPlayers), "open",
                     info.isOpen ? "1" : "0", "visible", info.isVisible ? "1" : "0", "private",
                     info.isPrivate ? "1" : "0", "info", listing});
  // Published after the entry is written on the same connection, so a node that hears of the
  // change can already find it in Redis. Invisible rooms are published too; receivers use that to
  // drop them.
  commands_.Command({"PUBLISH", kLobbyPrefix + app, settings_.nodeId + "\n" + listing});
}

// The script spares an entry that another node has taken over. The removal is published either
// way, and receivers compare its node with the holder they know.
void NodeDirectory::Delete(const std::string& app, const std::string& name, const std::string& node) {
  commands_.Command({"EVAL", kDeleteScript, "1", RoomKeyOf(app, name), node});
  RoomInfo removed;
  removed.name = name;
  removed.removed = true;
  commands_.Command({"PUBLISH", kLobbyPrefix + app, node + "\n" + Listing(removed)});
}

std::string NodeDirectory::Listing(const RoomInfo& info) const {
  return wire::EncodeFrame(wire::ServerMessage(wire::RoomList{{info}}));
}

// An application not seen before gets an empty entry. References stay valid because std::map does
// not move its elements and no entry of remote_ itself is erased, only names inside it.
const Listings& NodeDirectory::Remote(const std::string& app) { return remote_[app].listed; }

void NodeDirectory::OnPush(const RedisReply& reply) {
  if (!reply.IsArray() || reply.elements.empty()) return;
  const std::string& kind = reply.elements[0].text;
  if (kind == "psubscribe") {
    subscribed_ = true;
    return Resync();
  }
  // A pmessage holds the kind, the pattern, the channel and the payload, in that order.
  if (kind != "pmessage" || reply.elements.size() != 4) return;
  const std::string& channel = reply.elements[2].text;
  const std::string& message = reply.elements[3].text;
  // The first newline ends the node id, so the encoded listing after it may contain newline bytes.
  const auto newline = message.find('\n');
  if (!channel.starts_with(kLobbyPrefix) || newline == std::string::npos) return;
  const std::string node = message.substr(0, newline);
  const auto info = DecodeListing(std::string_view(message).substr(newline + 1));
  // This node's own messages come back on the feed as well; its rooms belong in own_, not in
  // remote_.
  if (!info || node == settings_.nodeId) return;
  OnListing(channel.substr(std::string_view(kLobbyPrefix).size()), node, *info);
}

void NodeDirectory::OnListing(const std::string& app, const std::string& node, const RoomInfo& info) {
  // Removals are noted too: the scan may have read the entry before it was deleted, and ApplyScan
  // would list the room again.
  if (scanning_) touched_.insert({app, info.name});
  if (!info.removed) return SetRemote(app, node, info);
  // A removal by a node that no longer holds the name (another took it over) changes nothing.
  RemoteApplication& known = remote_[app];
  auto it = known.nodes.find(info.name);
  if (it != known.nodes.end() && it->second == node) EraseRemote(app, info.name);
}

void NodeDirectory::SetRemote(const std::string& app, const std::string& node, const RoomInfo& info) {
  // An invisible room is treated like an ended one: neither its listing nor its node is kept.
  if (!info.isVisible) return EraseRemote(app, info.name);
  RemoteApplication& known = remote_[app];
  known.listed.insert_or_assign(info.name, info);
  known.nodes.insert_or_assign(info.name, node);
  listener_.RemoteListingChanged(app, info.name);
}

void NodeDirectory::EraseRemote(const std::string& app, const std::string& name) {
  RemoteApplication& known = remote_[app];
  known.nodes.erase(name);
  // The listener hears only when a listing was really there, so repeated removals stay quiet.
  if (known.listed.erase(name)) listener_.RemoteListingChanged(app, name);
}

void NodeDirectory::Resync() {
  // Called when either connection becomes ready; the call that finds both ready starts the scan.
  // Subscribing first means that changes made during the scan reach the feed instead of being
  // missed.
  if (!commands_.connected() || !subscribed_) return;
  touched_.clear();
  scanning_ = true;
  // Outdates any scan still running, whose remaining replies are then ignored.
  const std::uint64_t resync = ++resync_;
  auto found = std::make_shared<std::vector<Found>>();
  ScanHashes(std::string(kRoomPrefix) + "*", "0",
             {[this, resync] { return resync == resync_; },
              [found](const std::string&, const Fields& fields) {
                auto app = fields.find("app");
                auto node = fields.find("node");
                auto info = fields.find("info");
                // A name that is claimed but not yet written has only its node field. Skipping it
                // also keeps ApplyScan from deleting this node's own fresh claim.
                if (app == fields.end() || node == fields.end() || info == fields.end()) return;
                if (auto listing = DecodeListing(info->second))
                  found->push_back({app->second, node->second, std::move(*listing)});
              },
              [this, found] { ApplyScan(*found); }});
}

// Page by page; then a PING, whose answer comes after every page's entries.
void NodeDirectory::ScanHashes(const std::string& pattern, const std::string& cursor,
                               const Scanner& scanner) {
  commands_.Command({"SCAN", cursor, "MATCH", pattern, "COUNT", kScanCount}, [this, pattern, scanner](
                                                                                 const RedisReply* reply) {
    // Returning here ends the chain: no further page is requested and done does not run.
    if (!scanner.current() || !reply || !reply->IsArray() || reply->elements.size() != 2) return;
    for (const RedisReply& key : reply->elements[1].elements) {
      // SCAN may return a key more than once, so each must bear repeats; both users end with the
      // same result.
      commands_.Command({"HGETALL", key.text}, [scanner, key = key.text](const RedisReply* entry) {
        if (!scanner.current() || !entry || !entry->IsArray()) return;
        Fields fields;
        // HGETALL answers field, value, field, value; the bound on i + 1 leaves out a last field
        // without a value.
        for (std::size_t i = 0; i + 1 < entry->elements.size(); i += 2)
          fields.insert_or_assign(entry->elements[i].text, entry->elements[i + 1].text);
        scanner.each(key, fields);
      });
    }
    const std::string& next = reply->elements[0].text;
    if (next != "0") return ScanHashes(pattern, next, scanner);
    commands_.Command({"PING"}, [scanner](const RedisReply* pong) {
      // Without an answer the scan may be incomplete, and applying it would erase rooms that were
      // merely not read.
      if (scanner.current() && pong) scanner.done();
    });
  });
}

void NodeDirectory::ApplyScan(const std::vector<Found>& found) {
  std::set<RoomKey> present;
  for (const Found& room : found) {
    RoomKey key{room.app, room.info.name};
    if (room.node == settings_.nodeId) {
      // Left over from a room that ended while Redis was away.
      if (!own_.contains(key)) Delete(room.app, room.info.name, room.node);
      continue;
    }
    // Recorded even for touched rooms, whose listing is left as the feed set it. If remote_ knows
    // A and B and the scan found only A, B is erased below unless a message named it meanwhile.
    present.insert(key);
    if (!touched_.contains(key)) SetRemote(room.app, room.node, room.info);
  }
  for (auto& [app, known] : remote_) {
    // Names are collected first because EraseRemote changes the map being walked.
    std::vector<std::string> gone;
    for (const auto& [name, node] : known.nodes) {
      if (!present.contains({app, name}) && !touched_.contains({app, name})) gone.push_back(name);
    }
    for (const std::string& name : gone) EraseRemote(app, name);
  }
  scanning_ = false;
  touched_.clear();
}

// The rooms of nodes whose registration expired end: their entries go, and every lobby hears.
void NodeDirectory::Sweep() {
  // A set, so a node is asked about once however many rooms it holds.
  std::set<std::string> nodes;
  for (const auto& [app, known] : remote_) {
    for (const auto& [name, node] : known.nodes) nodes.insert(node);
  }
  for (const std::string& node : nodes) {
    commands_.Command({"EXISTS", kNodePrefix + node}, [this, node](const RedisReply* reply) {
      // A missing or error reply says nothing about the node; only a plain 0 ends its rooms.
      if (reply && reply->type == RedisReply::Type::kInteger && reply->integer == 0) Expired(node);
    });
  }
}

// Several nodes may notice the same expiry and each run this; repeated deletes change nothing
// further in Redis.
void NodeDirectory::Expired(const std::string& node) {
  log_("node " + node + " is gone: its rooms leave the directory");
  for (auto& [app, known] : remote_) {
    std::vector<std::string> gone;
    for (const auto& [name, holder] : known.nodes) {
      if (holder == node) gone.push_back(name);
    }
    for (const std::string& name : gone) {
      // Passing the gone node's id lets the script spare a name that another node has claimed
      // since.
      Delete(app, name, node);
      EraseRemote(app, name);
    }
  }
}

}  // namespace ww::realtime
