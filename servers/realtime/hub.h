// The protocol of the rooms endpoint: greets connections, keeps each application's lobby and
// rooms, and routes every client message to them. Runs on the event loop only. With a directory
// of several nodes, a create or a join of a room this node does not hold asks the directory first
// and the client's later messages wait behind the answer.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/services/realtime/wire.h"
#include "servers/common/server_log.h"
#include "servers/realtime/directory/node_directory.h"
#include "servers/realtime/endpoint.h"
#include "servers/realtime/lobby.h"
#include "servers/realtime/password_guard.h"
#include "servers/realtime/peer.h"
#include "servers/realtime/room.h"
#include "servers/realtime/settings.h"

namespace ww::realtime {

class Hub final : private RoomHost, public DirectoryListener, public Endpoint {
 public:
  Hub(boost::asio::io_context& loop, const ServerSettings& settings, server::LogSink log);
  ~Hub() override;
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  // Before the first connection: rooms are then shared with the other nodes of the directory.
  void UseDirectory(NodeDirectory& directory) { directory_ = &directory; }

  void Open(Peer& peer, std::string address) override;
  void Handle(Peer& peer, services::wire::ClientMessage&& message) override;
  // The connection is gone: a room member stays inactive for the room's time-to-live.
  void Close(Peer& peer) override;
  // The room of that serial while it lasts, or null.
  std::shared_ptr<Room> RoomBySerial(std::uint64_t serial) const;
  // Lets every room go, so that no timer keeps the loop running; for the server's stop.
  void Stop();
  std::size_t rooms() const;
  // Application ids and versions with a connection or a room.
  std::size_t applications() const { return applications_.size(); }

 private:
  // An application id and version have their own lobby and rooms: clients of different versions
  // never meet. It lasts while a connection that said hello with it or a room of its is there.
  struct Application {
    Application(boost::asio::io_context& loop, std::string appId, std::string appKey, const Listings& remote)
        : id(std::move(appId)), key(std::move(appKey)), lobby(loop, rooms, remote) {}
    std::string id;
    std::string key;
    Rooms rooms;
    Lobby lobby;
    std::size_t clients = 0;
  };
  struct Client {
    std::uint64_t serial = 0;            // tells a later connection at the same address apart
    std::string address;                 // the source address, which passwords are counted for
    Application* application = nullptr;  // set by Hello
    bool inLobby = false;
    std::shared_ptr<Room> room;
    int actor = 0;
    Identity identity;  // of the create or join under way, then of the actor
    // For the directory's answer or the delay of a wrong password; later messages are held
    // until it comes.
    bool waiting = false;
    // A vector, which allocates nothing until used: every connection has one, few ever hold any.
    std::vector<services::wire::ClientMessage> held;
    PasswordGuard::Tries passwords;
    std::unique_ptr<boost::asio::steady_timer> delay;  // made for the first wrong password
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
  // The messages of the chat and voice endpoints.
  template <class ChannelMessage>
  void On(Peer& peer, Client& client, ChannelMessage& message);

  void Dispatch(Peer& peer, Client& client, services::wire::ClientMessage& message);
  void Create(Peer& peer, Client& client, services::wire::CreateRoom& create);
  void Join(Peer& peer, Client& client, services::wire::JoinRoom& join);
  const Listings& RemoteListings(const std::string& app);
  // Asks the directory; `then` runs with the answer while the connection is still there, and the
  // messages held meanwhile follow.
  using Answer = std::function<void(Peer& peer, Client& client, const Placement& placement)>;
  void Ask(Peer& peer, Client& client, const std::function<void(std::function<void(Placement)>)>& ask,
           Answer then);
  // The same after a delay.
  using Then = std::function<void(Peer& peer, Client& client)>;
  void Wait(Peer& peer, Client& client, boost::asio::steady_timer::duration delay, Then then);
  void Resume(Peer* peer, std::uint64_t serial, const Then& then);
  // Answers a request that another node holds, or that the directory could not place; false
  // when it is this node's to carry out.
  bool SentOn(Peer& peer, const Placement& placement);
  std::string RefuseHello(const services::wire::Hello& hello) const;
  // The room limit holds for an application id, whatever versions its rooms were made by.
  bool AtRoomLimit(const Application& application) const;
  void ReleaseIfUnused(Application& application);
  // Enters the room when the password lets the client in; the guard's delay holds back the answer
  // to a wrong one, and its refusal any check.
  // Who the ticket names, or, without a ticket key, the nickname given; false after refusing it.
  bool Identify(Peer& peer, Client& client, const std::string& ticket, const std::string& nickname);
  // An account's own actor is taken over while inactive, and a second one refused; false when the
  // join is an ordinary one.
  bool EnterAsAccount(Peer& peer, Client& client, const std::shared_ptr<Room>& room);
  void Adopt(Peer& peer, Client& client, const std::shared_ptr<Room>& room, const Room::Rejoined& rejoined);
  void EnterWith(Peer& peer, Client& client, const std::shared_ptr<Room>& room, std::string_view password);
  void Enter(Peer& peer, Client& client, const std::shared_ptr<Room>& room, bool created);
  void Rejoin(Peer& peer, Client& client, const std::shared_ptr<Room>& room, const std::string& token);
  Application* Find(const Room& room);
  void ListingChanged(const Room& room) override;
  void Ended(Room& room) override;
  void RemoteListingChanged(const std::string& app, const std::string& name) override;

  boost::asio::io_context& loop_;
  const ServerSettings& settings_;
  server::LogSink log_;
  PasswordGuard guard_;
  NodeDirectory* directory_ = nullptr;
  std::uint64_t nextSerial_ = 0;
  std::uint64_t nextRoomSerial_ = 0;
  std::unordered_map<std::uint64_t, std::weak_ptr<Room>> roomsBySerial_;
  std::unordered_map<Peer*, Client> clients_;
  std::map<std::string, std::unique_ptr<Application>, std::less<>> applications_;
  std::map<std::string, std::size_t, std::less<>> roomsPerId_;
};

}  // namespace ww::realtime
