// The realtime client's connection, its hand-over from the I/O thread, and the requests it sends.
#include "platform/net/realtime_client.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace ww::net {

using namespace services;

// Turns the game's calls into wire messages, and lets Poll hand what arrived on the link to the
// Apply overloads. Opening a connection sends hello first. A create or join stays in join_ until
// it is answered, so that a redirect can repeat it at another node. Calls that need a room check
// room_, which a join's answer fills and which leaving or losing the connection empties. link_ is
// built from options_, so options_ has to stay declared before it.
RealtimeClient::RealtimeClient(RealtimeClientOptions options, const core::Log& log)
    : options_(std::move(options)), log_(log), link_(options_.socket) {}

RealtimeClient::~RealtimeClient() = default;

void RealtimeClient::Report(const std::function<void(RealtimeListener&)>& report) { listeners_.Tell(report); }

// A connection that has ended, but whose report has not run yet, is replaced.
void RealtimeClient::Connect() {
  if (link_.active() && !link_.closed()) return;
  // The configured address rather than url_, which may name the node of an earlier redirect.
  Open(options_.url);
}

void RealtimeClient::Open(const std::string& url) {
  url_ = url;
  link_.Open(EndpointUrl(url, "rooms"));
  Send(wire::Hello{wire::kProtocolVersion, options_.appId, options_.appVersion});
}

void RealtimeClient::Disconnect() {
  if (!link_.active()) return;
  Teardown();
  link_.End("disconnected by this device");
}

// Leaves the rejoin fields, viewIds_ and objects_ alone, so that after a lost connection the
// device can reconnect, rejoin its room and go on with the same network ids and handlers.
void RealtimeClient::Teardown() {
  link_.Drop();
  join_.reset();
  redirected_ = false;
  connected_ = false;
  inLobby_ = false;
  rooms_.clear();
  room_.reset();
}

// A report that reconnected or disconnected makes the rest of what arrived stale.
void RealtimeClient::Poll(double) {
  if (options_.settleBeforePoll) link_.SettleIfSent();
  link_.Drain([this](WireLink::Item& item) { std::visit([this](auto& i) { Apply(i); }, item); });
}

void RealtimeClient::Send(const wire::ClientMessage& message) { link_.Send(message); }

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

// Works from what the last successful join stored. LeaveRoom empties both strings, so a room left
// on purpose cannot be rejoined, while one lost with its connection can.
bool RealtimeClient::RejoinRoom() {
  if (rejoinRoom_.empty() || rejoinToken_.empty()) return false;
  SendJoin(wire::JoinRoom{rejoinRoom_, "", rejoinToken_, ticket_, nickname_});
  return true;
}

void RealtimeClient::SendJoin(wire::ClientMessage message) {
  if (!link_.active()) return;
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
  // Counted before it is compared: with a limit of 3, the first three redirects are followed and
  // the fourth fails the join.
  if (++redirects_ > kMaximumRedirects)
    return FailJoin("the room was not joined: " + std::to_string(kMaximumRedirects) +
                    " nodes in a row sent the request on");
  std::string error;
  const auto address = ParseWebSocketUrl(EndpointUrl(redirect.url, "rooms"), error);
  if (!redirect.url.starts_with("ws://") || !address || address->path != "/rooms")
    return FailJoin("the room was not joined: the service sent this device to " + redirect.url +
                    ", which is not a rooms address" + (error.empty() ? "" : ": " + error));
  const bool lobby = inLobby_;
  const wire::ClientMessage join = *join_;
  const int redirects = redirects_;
  Open(redirect.url);
  // Open leaves connected_ and inLobby_ as they were; with this flag set, the new node's welcome
  // and lobby answer do not reach the listeners a second time.
  redirected_ = true;
  if (lobby) Send(wire::JoinLobby{});
  SendJoin(join);
  // SendJoin has just zeroed the count as it does for a fresh request. Without putting it back,
  // nodes that send a request round in a circle would never reach the limit.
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

// Does not touch room_->properties: the local copy changes when the service answers with
// PropertiesChanged or PropertiesRefused. True means the request was handed to the link, not that
// it was accepted.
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
  // A call for the master made by the master runs here and is not sent; made by another actor, it
  // is sent and does not run here.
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

// Each actor has its own block of ids, so devices hand them out without asking each other. Were
// kViewIdsPerActor 1000, actor 2 would get 2001 to 2999. The lowest free id is taken, so a
// released one is given out again.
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

// Serves both calls from the service and the local half of Call.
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
