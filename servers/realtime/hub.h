// The protocol of the rooms endpoint: greets connections, keeps each application's lobby and
// rooms, and routes every client message to them. Runs on the event loop only.
#pragma once

#include <boost/asio/io_context.hpp>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/services/realtime/wire.h"
#include "servers/common/server_log.h"
#include "servers/realtime/lobby.h"
#include "servers/realtime/peer.h"
#include "servers/realtime/room.h"
#include "servers/realtime/settings.h"

namespace ww::realtime {

class Hub final : private RoomHost {
 public:
  Hub(boost::asio::io_context& loop, const ServerSettings& settings, server::LogSink log);
  ~Hub() override;
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  void Open(Peer& peer);
  void Handle(Peer& peer, services::wire::ClientMessage&& message);
  // The connection is gone: a room member stays inactive for the room's time-to-live.
  void Close(Peer& peer);
  // Lets every room go, so that no timer keeps the loop running; for the server's stop.
  void Stop();
  std::size_t rooms() const;

 private:
  // An application id and version have their own lobby and rooms: clients of different versions
  // never meet.
  struct Application {
    Application(boost::asio::io_context& loop, std::string id) : key(std::move(id)), lobby(loop, rooms) {}
    std::string key;
    Rooms rooms;
    Lobby lobby;
  };
  struct Client {
    Application* application = nullptr;  // set by Hello
    bool inLobby = false;
    std::shared_ptr<Room> room;
    int actor = 0;
  };

  void On(Peer& peer, Client& client, services::wire::Hello& hello);
  void On(Peer& peer, Client& client, services::wire::JoinLobby& join);
  void On(Peer& peer, Client& client, services::wire::CreateRoom& create);
  void On(Peer& peer, Client& client, services::wire::JoinRoom& join);
  void On(Peer& peer, Client& client, services::wire::LeaveRoom& leave);
  void On(Peer& peer, Client& client, services::wire::SetProperties& set);
  void On(Peer& peer, Client& client, services::wire::UpdateSettings& update);
  void On(Peer& peer, Client& client, services::wire::SendCall& call);
  void On(Peer& peer, Client& client, services::wire::RaiseEvent& event);
  void On(Peer& peer, Client& client, services::wire::Ping& ping);

  std::string RefuseHello(const services::wire::Hello& hello) const;
  void Enter(Peer& peer, Client& client, const std::shared_ptr<Room>& room, bool created);
  void Rejoin(Peer& peer, Client& client, const std::shared_ptr<Room>& room, const std::string& token);
  Application* Find(const Room& room);
  void ListingChanged(const Room& room) override;
  void Ended(Room& room) override;

  boost::asio::io_context& loop_;
  const ServerSettings& settings_;
  server::LogSink log_;
  std::unordered_map<Peer*, Client> clients_;
  std::map<std::string, std::unique_ptr<Application>, std::less<>> applications_;
};

}  // namespace ww::realtime
