// The realtime service's client: the wire protocol over a WebSocket connection whose I/O runs on
// its own thread, and reports queued in arrival order for Poll to run between frames.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/core/log.h"
#include "platform/net/listener_list.h"
#include "platform/net/wire_link.h"
#include "platform/services/realtime/realtime.h"
#include "platform/services/realtime/wire.h"

namespace ww::net {

struct RealtimeClientOptions {
  // The service's base address, as "ws://host:port/"; the rooms endpoint is below it.
  std::string url;
  std::string appId = "wordward";
  std::string appVersion = "1";
  // Headless runs: each Poll first waits, in real time, until the service has answered what this
  // device sent since the last one, so that a fake clock never races the network.
  bool settleBeforePoll = false;
  WebSocketOptions socket;
};

// With several nodes, a create or join may be answered with the address of the node that holds
// the room: the client then connects there, says hello and asks again, and the game sees only the
// join's own reports.
class RealtimeClient final : public services::Realtime {
 public:
  static constexpr double kMaximumWaitSeconds = WireLink::kMaximumWaitSeconds;
  // Nodes that may send a request on in a row before the join counts as failed.
  static constexpr int kMaximumRedirects = 3;

  RealtimeClient(RealtimeClientOptions options, const core::Log& log);
  ~RealtimeClient() override;
  RealtimeClient(const RealtimeClient&) = delete;
  RealtimeClient& operator=(const RealtimeClient&) = delete;

  void AddListener(services::RealtimeListener& listener) override { listeners_.Add(listener); }
  void RemoveListener(services::RealtimeListener& listener) override { listeners_.Remove(listener); }
  void Connect() override;
  void Disconnect() override;
  bool connected() const override { return connected_; }
  void JoinLobby() override;
  bool inLobby() const override { return inLobby_; }
  const std::map<std::string, services::RoomInfo, std::less<>>& rooms() const override { return rooms_; }
  void SetIdentity(const std::string& ticket, const std::string& nickname) override;
  void CreateRoom(const std::string& name, const services::RoomOptions& options) override;
  void JoinRoom(const std::string& name, const std::string& password = {}) override;
  bool RejoinRoom() override;
  void LeaveRoom() override;
  const services::RoomState* room() const override { return room_ ? &*room_ : nullptr; }
  bool SetRoomProperties(const services::Properties& changes,
                         const services::Properties& expected = {}) override;
  bool UpdateRoomSettings(const services::RoomSettingsUpdate& update) override;
  bool Call(int viewId, const std::string& method, services::CallTarget target,
            services::Values args = {}) override;
  bool RaiseEvent(std::uint8_t code, services::Values payload, bool cache = true) override;
  std::optional<int> AllocateViewId() override;
  void ReleaseViewId(int viewId) override { viewIds_.erase(viewId); }
  void RegisterObject(int viewId, services::CallHandler handler) override;
  void UnregisterObject(int viewId) override { objects_.erase(viewId); }
  bool HasObject(int viewId) const override { return objects_.contains(viewId); }
  bool WaitForReplies(double timeoutSeconds) override { return link_.WaitForReplies(timeoutSeconds); }
  // Runs every report that has arrived, in arrival order.
  void Poll(double unscaledDeltaTime) override;

 private:
  // Opens a connection to the node at that base address and says hello.
  void Open(const std::string& url);
  void SendJoin(services::wire::ClientMessage message);
  void FailJoin(const std::string& why);
  void Send(const services::wire::ClientMessage& message);
  bool RequireRoom(const std::string& what) const;
  void Teardown();
  void Deliver(const services::CallInfo& call);
  void Report(const std::function<void(services::RealtimeListener&)>& report);

  void Apply(services::wire::ServerMessage& message);
  void Apply(WireLink::Closed& closed);
  void On(services::wire::Welcome& welcome);
  void On(services::wire::Error& error);
  void On(services::wire::LobbyJoined& joined);
  void On(services::wire::RoomList& list);
  void On(services::wire::RoomJoined& joined);
  void On(services::wire::JoinFailed& failed);
  void On(services::wire::LeftRoom& left);
  void On(services::wire::PlayerEntered& entered);
  void On(services::wire::PlayerLeft& left);
  void On(services::wire::MasterSwitched& switched);
  void On(services::wire::PropertiesChanged& changed);
  void On(services::wire::PropertiesRefused& refused);
  void On(services::wire::SettingsChanged& changed);
  void On(services::wire::CallDelivered& call);
  void On(services::wire::EventDelivered& event);
  void On(services::wire::Pong& pong);
  void On(services::wire::Redirect& redirect);
  // What only the chat and voice endpoints send; the rooms endpoint never does.
  template <class ChannelMessage>
  void On(ChannelMessage&) {}

  RealtimeClientOptions options_;
  const core::Log& log_;

  WireLink link_;
  std::string url_;  // the base address of the node this device is connected to
  bool connected_ = false;
  bool inLobby_ = false;
  std::map<std::string, services::RoomInfo, std::less<>> rooms_;
  std::optional<services::RoomState> room_;
  // The create or join awaiting its answer, to be asked again of the node a redirect names.
  std::optional<services::wire::ClientMessage> join_;
  int redirects_ = 0;
  bool redirected_ = false;  // the next welcome and lobby entry are the new node's, not news
  std::string ticket_;
  std::string nickname_;
  std::string rejoinRoom_;
  std::string rejoinToken_;
  int rejoinActor_ = 0;
  std::set<int> viewIds_;
  std::map<int, std::shared_ptr<services::CallHandler>> objects_;
  ListenerList<services::RealtimeListener> listeners_;
};

}  // namespace ww::net
