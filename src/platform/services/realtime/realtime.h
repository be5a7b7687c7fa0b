// The realtime networking service as the game sees it: connect, lobby and room list, rooms and
// their properties and settings, calls on network objects, raised events and network ids. Every
// report runs inside App::Frame, between frames, in the order it arrived.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/service.h"
#include "platform/services/realtime/realtime_types.h"

namespace ww::services {

struct Player {
  int actor = 0;
  bool inactive = false;  // dropped, and kept for the room's time-to-live
  std::string userId;     // the account the service checked; empty for an unsigned join
  std::string nickname;   // as the service stamped it
};

// What opens the chat and voice channels of the room (services::Chat, services::Voice): the base
// address of the node that holds it, and the credential the service gave this device's actor
// there, good while the actor is in that room.
struct ChannelAccess {
  std::string url;
  std::string token;
};

struct RoomState {
  std::string name;
  int localActor = 0;
  int master = 0;
  std::map<int, Player> players;
  Properties properties;
  RoomSettings settings;
  ChannelAccess channels;
  bool IsMaster() const { return localActor != 0 && master == localActor; }
};

// A call as a network object receives it; the sender's actor number is the service's, never the
// sender's own say.
struct CallInfo {
  int sender = 0;
  int viewId = 0;
  const std::string& method;
  const Values& args;
};

struct EventInfo {
  int sender = 0;
  std::uint8_t code = 0;
  const Values& payload;
};

using CallHandler = std::function<void(const CallInfo& call)>;

// Override the reports a component needs; the rest do nothing.
class RealtimeListener {
 public:
  virtual ~RealtimeListener() = default;
  virtual void OnConnected() {}
  virtual void OnDisconnected(const std::string& reason) { (void)reason; }
  virtual void OnJoinedLobby() {}
  // The rooms added, changed (in full) and removed (name and removed only) since the last report.
  virtual void OnRoomListChanged(const std::vector<RoomInfo>& changed) { (void)changed; }
  // Comes just before OnJoinedRoom on the device that created the room.
  virtual void OnCreatedRoom() {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(ErrorCode code, const std::string& message) {
    (void)code;
    (void)message;
  }
  virtual void OnPlayerEntered(const Player& player) { (void)player; }
  // player.inactive: dropped and kept for the time-to-live; otherwise gone for good.
  virtual void OnPlayerLeft(const Player& player) { (void)player; }
  virtual void OnMasterClientSwitched(int newMaster) { (void)newMaster; }
  virtual void OnRoomPropertiesChanged(const Properties& changed, int sender) {
    (void)changed;
    (void)sender;
  }
  // An update whose expected values no longer held; the room's properties hold the current ones.
  virtual void OnRoomPropertiesRefused(const Properties& current) { (void)current; }
  virtual void OnRoomSettingsChanged(const RoomSettings& settings) { (void)settings; }
  virtual void OnEvent(const EventInfo& event) { (void)event; }
  // A request the service refused (not a join: those go to OnJoinRoomFailed).
  virtual void OnError(ErrorCode code, const std::string& message) {
    (void)code;
    (void)message;
  }
};

class Realtime : public core::Service {
 public:
  virtual void AddListener(RealtimeListener& listener) = 0;
  // Safe inside a report: a removed listener hears nothing more.
  virtual void RemoveListener(RealtimeListener& listener) = 0;

  // Connects with the application id and version it was made with; OnConnected or OnDisconnected.
  // Does nothing while a connection is open or opening.
  virtual void Connect() = 0;
  // Ends the connection; a room member stays inactive for the room's time-to-live.
  virtual void Disconnect() = 0;
  virtual bool connected() const = 0;

  virtual void JoinLobby() = 0;
  virtual bool inLobby() const = 0;
  // The lobby's rooms by name, as the last reports left them.
  virtual const std::map<std::string, RoomInfo, std::less<>>& rooms() const = 0;

  // What the next creates and joins carry: the content server's ticket for the account (empty for
  // none) and the nickname an unsigned join goes by.
  virtual void SetIdentity(const std::string& ticket, const std::string& nickname) = 0;
  // Creates the room, or joins the room of that name when there is one (then OnCreatedRoom does not
  // come).
  virtual void CreateRoom(const std::string& name, const RoomOptions& options) = 0;
  virtual void JoinRoom(const std::string& name, const std::string& password = {}) = 0;
  // Back into the last room under the same actor number, while the room still keeps the player.
  virtual bool RejoinRoom() = 0;
  // Leaves for good; the room list comes again after JoinLobby.
  virtual void LeaveRoom() = 0;
  // The room this device is in, or null.
  virtual const RoomState* room() const = 0;

  // Applied by the service only while every expected key holds its value (null: absent); the change
  // comes back to every member, this device included, as OnRoomPropertiesChanged.
  virtual bool SetRoomProperties(const Properties& changes, const Properties& expected = {}) = 0;
  // The master client's alone.
  virtual bool UpdateRoomSettings(const RoomSettingsUpdate& update) = 0;

  // Calls the method on the network object of that id in every targeted device. With target all or
  // all-stored (and master, on the master) the call runs on this device at once, inside Call.
  virtual bool Call(int viewId, const std::string& method, CallTarget target, Values args = {}) = 0;
  // To every other member; a cached event is kept in the room for later joiners.
  virtual bool RaiseEvent(std::uint8_t code, Values payload, bool cache = true) = 0;

  // A network id from this device's range in the room; nullopt when the range is used up.
  virtual std::optional<int> AllocateViewId() = 0;
  virtual void ReleaseViewId(int viewId) = 0;
  // The actor that owns the object of that id; 0 for the scene's own objects.
  static int OwnerOf(int viewId) { return ViewIdOwner(viewId); }
  // Calls to that id go to the handler; a call to an id without one is dropped.
  virtual void RegisterObject(int viewId, CallHandler handler) = 0;
  virtual void UnregisterObject(int viewId) = 0;
  virtual bool HasObject(int viewId) const = 0;

  // Blocks in real time until the service has answered everything sent so far (or the connection
  // ends), at most timeoutSeconds; the answers run at the next Poll. Headless runs use it so that
  // the fake clock never races the network.
  virtual bool WaitForReplies(double timeoutSeconds) = 0;
};

}  // namespace ww::services
