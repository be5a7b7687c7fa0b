// The realtime client's connection, its hand-over from the I/O thread, and the requests it sends.
#include "platform/net/realtime_client.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace ww::net {

using namespace services;

namespace {

std::string RoomsUrl(std::string base) {
  if (base.ends_with("/rooms")) return base;
  if (!base.ends_with('/')) base += '/';
  return base + "rooms";
}

}  // namespace

RealtimeClient::RealtimeClient(RealtimeClientOptions options, const core::Log& log)
    : options_(std::move(options)), log_(log) {}

RealtimeClient::~RealtimeClient() { connection_.reset(); }

void RealtimeClient::AddListener(RealtimeListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
    listeners_.push_back(&listener);
}

void RealtimeClient::RemoveListener(RealtimeListener& listener) {
  std::replace(listeners_.begin(), listeners_.end(), &listener, static_cast<RealtimeListener*>(nullptr));
  if (reporting_ == 0) std::erase(listeners_, nullptr);
}

void RealtimeClient::Report(const std::function<void(RealtimeListener&)>& report) {
  ++reporting_;
  // By index: a report may add a listener; a removed one is null until the outermost report ends.
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    if (RealtimeListener* listener = listeners_[i]) report(*listener);
  }
  if (--reporting_ == 0) std::erase(listeners_, nullptr);
}

void RealtimeClient::Connect() {
  if (connection_) {
    // A connection that has ended, but whose report has not run yet, is replaced.
    std::lock_guard lock(mutex_);
    if (!link_.closed) return;
  }
  Open(options_.url);
}

void RealtimeClient::Open(const std::string& url) {
  connection_.reset();
  ++generation_;
  const std::uint64_t generation = generation_;
  std::string error;
  const auto address = ParseWebSocketUrl(RoomsUrl(url), error);
  {
    std::lock_guard lock(mutex_);
    inbox_.clear();
    link_ = Link{generation};
    if (!address) {
      link_.closed = true;
      inbox_.push_back({generation, Closed{error}});
      return;
    }
  }
  WebSocketCallbacks callbacks;
  callbacks.opened = [this, generation] {
    std::lock_guard lock(mutex_);
    if (link_.generation == generation) link_.opened = true;
    changed_.notify_all();
  };
  callbacks.frame = [this, generation](std::string_view frame) { OnFrame(generation, frame); };
  callbacks.closed = [this, generation](const std::string& reason) { OnClosed(generation, reason); };
  connection_ = std::make_unique<WebSocketConnection>(*address, std::move(callbacks), options_.socket);
  Send(wire::Hello{wire::kProtocolVersion, options_.appId, options_.appVersion});
}

// On the I/O thread: decoding happens here, so that Poll only applies.
void RealtimeClient::OnFrame(std::uint64_t generation, std::string_view frame) {
  auto decoded = wire::DecodeServerFrame(frame);
  std::lock_guard lock(mutex_);
  if (link_.generation != generation || link_.closed) return;
  if (!decoded.ok()) {
    link_.closed = true;
    inbox_.push_back({generation, Closed{"the service sent a malformed frame: " + decoded.error}});
  }
  for (auto& message : decoded.messages) {
    if (const auto* pong = std::get_if<wire::Pong>(&message)) {
      link_.pong = std::max(link_.pong, pong->sequence);
    } else {
      inbox_.push_back({generation, std::move(message)});
    }
  }
  changed_.notify_all();
}

void RealtimeClient::OnClosed(std::uint64_t generation, const std::string& reason) {
  std::lock_guard lock(mutex_);
  if (link_.generation != generation || link_.closed) return;
  link_.closed = true;
  inbox_.push_back({generation, Closed{reason}});
  changed_.notify_all();
}

void RealtimeClient::Disconnect() {
  if (!connection_) return;
  Teardown();
  ++generation_;
  std::lock_guard lock(mutex_);
  inbox_.clear();
  link_ = Link{generation_, false, true, 0};
  inbox_.push_back({generation_, Closed{"disconnected by this device"}});
}

void RealtimeClient::Teardown() {
  connection_.reset();
  join_.reset();
  redirected_ = false;
  connected_ = false;
  inLobby_ = false;
  rooms_.clear();
  room_.reset();
}

bool RealtimeClient::WaitForReplies(double timeoutSeconds) {
  if (!connection_) return true;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration<double>(std::min(timeoutSeconds, kMaximumWaitSeconds));
  std::unique_lock lock(mutex_);
  if (!changed_.wait_until(lock, deadline, [&] { return link_.opened || link_.closed; })) return false;
  if (link_.closed) return true;
  const std::uint32_t sequence = ++pingSequence_;
  lock.unlock();
  connection_->Send(wire::EncodeFrame(wire::ClientMessage(wire::Ping{sequence})));
  lock.lock();
  return changed_.wait_until(lock, deadline, [&] { return link_.closed || link_.pong >= sequence; });
}

void RealtimeClient::Poll(double) {
  if (options_.settleBeforePoll && std::exchange(unsettled_, false)) WaitForReplies(kMaximumWaitSeconds);
  std::deque<Inbound> arrived;
  {
    std::lock_guard lock(mutex_);
    arrived.swap(inbox_);
  }
  for (Inbound& inbound : arrived) {
    // A report that reconnected or disconnected makes the rest of this batch stale.
    if (inbound.generation != generation_) continue;
    std::visit([&](auto& item) { Apply(item); }, inbound.item);
  }
}

void RealtimeClient::Send(const wire::ClientMessage& message) {
  if (!connection_) return;
  connection_->Send(wire::EncodeFrame(message));
  unsettled_ = true;
}

bool RealtimeClient::RequireRoom(const std::string& what) const {
  if (room_) return true;
  log_.Line("realtime: " + what + " not sent: not in a room");
  return false;
}

void RealtimeClient::JoinLobby() { Send(wire::JoinLobby{}); }

void RealtimeClient::SetIdentity(const std::string& ticket, const std::string& nickname) {
  ticket_ = ticket;
  nickname_ = nickname;
}

void RealtimeClient::CreateRoom(const std::string& name, const RoomOptions& options) {
  SendJoin(wire::CreateRoom{name, options, ticket_, nickname_});
}

void RealtimeClient::JoinRoom(const std::string& name, const std::string& password) {
  SendJoin(wire::JoinRoom{name, password, "", ticket_, nickname_});
}

bool RealtimeClient::RejoinRoom() {
  if (rejoinRoom_.empty() || rejoinToken_.empty()) return false;
  SendJoin(wire::JoinRoom{rejoinRoom_, "", rejoinToken_, ticket_, nickname_});
  return true;
}

void RealtimeClient::SendJoin(wire::ClientMessage message) {
  if (!connection_) return;
  Send(message);
  join_ = std::move(message);
  redirects_ = 0;
}

void RealtimeClient::FailJoin(const std::string& why) {
  join_.reset();
  log_.Line("realtime: " + why);
  Report([&](RealtimeListener& l) { l.OnJoinRoomFailed(ErrorCode::kRedirectRefused, why); });
}

// Only to the rooms endpoint of a ws:// address: a service never sends a device anywhere else.
void RealtimeClient::On(wire::Redirect& redirect) {
  if (!join_) {
    log_.Line("realtime: the service sent this device to " + redirect.url + " for no request of its own");
    return;
  }
  if (++redirects_ > kMaximumRedirects)
    return FailJoin("the room was not joined: " + std::to_string(kMaximumRedirects) +
                    " nodes in a row sent the request on");
  std::string error;
  const auto address = ParseWebSocketUrl(RoomsUrl(redirect.url), error);
  if (!redirect.url.starts_with("ws://") || !address || address->path != "/rooms")
    return FailJoin("the room was not joined: the service sent this device to " + redirect.url +
                    ", which is not a rooms address" + (error.empty() ? "" : ": " + error));
  const bool lobby = inLobby_;
  const wire::ClientMessage join = *join_;
  const int redirects = redirects_;
  Open(redirect.url);
  redirected_ = true;
  if (lobby) Send(wire::JoinLobby{});
  SendJoin(join);
  redirects_ = redirects;
}

void RealtimeClient::LeaveRoom() {
  if (!room_) return;
  Send(wire::LeaveRoom{});
  // Whatever the old room still sends before the service confirms finds no room here.
  room_.reset();
  viewIds_.clear();
  rejoinRoom_.clear();
  rejoinToken_.clear();
}

bool RealtimeClient::SetRoomProperties(const Properties& changes, const Properties& expected) {
  if (!RequireRoom("a property update")) return false;
  Send(wire::SetProperties{changes, expected});
  return true;
}

bool RealtimeClient::UpdateRoomSettings(const RoomSettingsUpdate& update) {
  if (!RequireRoom("a settings update")) return false;
  if (!room_->IsMaster()) {
    log_.Line("realtime: only the master client changes the room's settings");
    return false;
  }
  Send(wire::UpdateSettings{update});
  return true;
}

bool RealtimeClient::Call(int viewId, const std::string& method, CallTarget target, Values args) {
  if (!RequireRoom("call " + method)) return false;
  const bool master = room_->IsMaster();
  const bool onlyHere = target == CallTarget::kMaster && master;
  // Sent before it runs here, so that calls it makes while running follow it on the wire.
  if (!onlyHere) {
    wire::ClientMessage message(wire::SendCall{viewId, method, target, std::move(args)});
    Send(message);
    args = std::move(std::get<wire::SendCall>(message).args);
  }
  if (onlyHere || target == CallTarget::kAll || target == CallTarget::kAllStored)
    Deliver(CallInfo{room_->localActor, viewId, method, args});
  return true;
}

bool RealtimeClient::RaiseEvent(std::uint8_t code, Values payload, bool cache) {
  if (!RequireRoom("event " + std::to_string(code))) return false;
  Send(wire::RaiseEvent{code, std::move(payload), cache});
  return true;
}

std::optional<int> RealtimeClient::AllocateViewId() {
  if (!RequireRoom("a network id")) return std::nullopt;
  const int first = room_->localActor * kViewIdsPerActor;
  for (int id = first + 1; id < first + kViewIdsPerActor; ++id) {
    if (viewIds_.insert(id).second) return id;
  }
  log_.Line("realtime: every network id of actor " + std::to_string(room_->localActor) + " is in use");
  return std::nullopt;
}

void RealtimeClient::RegisterObject(int viewId, CallHandler handler) {
  objects_[viewId] = std::make_shared<CallHandler>(std::move(handler));
}

void RealtimeClient::Deliver(const CallInfo& call) {
  auto it = objects_.find(call.viewId);
  if (it == objects_.end()) {
    log_.Line("realtime: call " + call.method + " for network object " + std::to_string(call.viewId) +
              ", which this device does not have");
    return;
  }
  // Held while it runs: the handler may unregister its own object.
  const std::shared_ptr<CallHandler> handler = it->second;
  (*handler)(call);
}

}  // namespace ww::net
