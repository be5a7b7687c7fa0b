// Greeting, lobby and room routing of the rooms endpoint.
#include "servers/realtime/hub.h"

#include <ctime>

#include "servers/common/realtime_ticket.h"

#include <algorithm>
#include <boost/asio/post.hpp>

namespace ww::realtime {

using namespace services;
namespace wire = services::wire;

namespace {

// A version is a short label; a longer one would make each hello an application of its own size.
constexpr std::size_t kMaximumVersionBytes = 64;
// Messages held while an answer is awaited; more are refused, so that a wait holds little.
constexpr std::size_t kMostHeld = 64;

void Reply(Peer& peer, const wire::ServerMessage& message) { peer.Send(Encode(message)); }

// The room's methods return an error or nothing, so a request that was carried out gets no reply
// from here.
void ReplyError(Peer& peer, const std::optional<wire::Error>& error) {
  if (error) Reply(peer, *error);
}

}  // namespace

// The guard is given the member log_, not the parameter, which has been moved from by then; log_
// must therefore stay declared before guard_. The loop and the settings are kept by reference and
// have to outlive the hub.
Hub::Hub(boost::asio::io_context& loop, const ServerSettings& settings, server::LogSink log)
    : loop_(loop), settings_(settings), log_(std::move(log)), guard_(log_, settings.timeScale) {}

Hub::~Hub() = default;

std::size_t Hub::rooms() const {
  std::size_t count = 0;
  for (const auto& [key, application] : applications_) count += application->rooms.size();
  return count;
}

// Has to come before the peer's first Handle, which ignores a peer without an entry. The serial is
// raised before use, so a client that was opened has one of at least 1.
void Hub::Open(Peer& peer, std::string address) {
  Client& client = clients_.try_emplace(&peer).first->second;
  client.serial = ++nextSerial_;
  client.address = std::move(address);
}

void Hub::Handle(Peer& peer, wire::ClientMessage&& message) {
  auto it = clients_.find(&peer);
  if (it == clients_.end()) return;
  Client& client = it->second;
  // While an answer is awaited even a ping is held, which keeps the client's messages in order.
  // The 65th one is refused, but the connection stays open.
  if (client.waiting) {
    if (client.held.size() >= kMostHeld)
      return Reply(peer, wire::Error{ErrorCode::kRateLimited,
                                     "too many messages while an answer is awaited: refused"});
    client.held.push_back(std::move(message));
    return;
  }
  Dispatch(peer, client, message);
}

void Hub::Dispatch(Peer& peer, Client& client, wire::ClientMessage& message) {
  // Past this check client.application is set, and the other handlers use it without testing it
  // again.
  if (!client.application && !std::holds_alternative<wire::Hello>(message)) {
    Reply(peer, wire::Error{ErrorCode::kProtocol, "say hello with the application id and version first"});
    peer.Close(kClosePolicy, "no hello");
    return;
  }
  std::visit([&](auto& request) { On(peer, client, request); }, message);
}

void Hub::Ask(Peer& peer, Client& client, const std::function<void(std::function<void(Placement)>)>& ask,
              Answer then) {
  // Set before the question is put: should the answer come within the call to ask, Resume clears
  // the flag, and setting it afterwards would leave the client waiting for good.
  client.waiting = true;
  ask([this, peer = &peer, serial = client.serial, then = std::move(then)](const Placement& placement) {
    Resume(peer, serial, [&](Peer& sender, Client& state) { then(sender, state, placement); });
  });
}

// The timer goes with the connection, which cancels it.
void Hub::Wait(Peer& peer, Client& client, boost::asio::steady_timer::duration delay, Then then) {
  if (!client.delay) client.delay = std::make_unique<boost::asio::steady_timer>(loop_);
  client.waiting = true;
  client.delay->expires_after(delay);
  client.delay->async_wait([this, peer = &peer, serial = client.serial,
                            then = std::move(then)](const boost::system::error_code& error) {
    // Destroying the timer with its client ends the wait with an error, and nothing is resumed. A
    // completion already queued by then may still arrive without one; the serial check in Resume
    // catches it.
    if (!error) Resume(peer, serial, then);
  });
}

// The peer may be gone by now, or its address taken by a later connection. The pointer therefore
// serves as a mere key until an entry with the same serial is found, and is dereferenced only
// after that.
void Hub::Resume(Peer* peer, std::uint64_t serial, const Then& then) {
  auto find = [&]() -> Client* {
    auto it = clients_.find(peer);
    return it != clients_.end() && it->second.serial == serial ? &it->second : nullptr;
  };
  Client* client = find();
  if (!client) return;
  // Cleared before the continuation runs, since that may start a wait of its own: a join answered
  // by the directory can go on to the delay of a wrong password.
  client->waiting = false;
  then(*peer, *client);
  // The client is looked up again on every round, because the step before may have closed the
  // connection and erased it. The loop also stops when a held message starts a new wait; the rest
  // stay in held for the next Resume.
  while ((client = find()) && !client->waiting && !client->held.empty()) {
    wire::ClientMessage next = std::move(client->held.front());
    client->held.erase(client->held.begin());
    Dispatch(*peer, *client, next);
  }
}

bool Hub::SentOn(Peer& peer, const Placement& placement) {
  switch (placement.where) {
    case Placement::Where::kElsewhere:
      Reply(peer, wire::Redirect{placement.url});
      return true;
    case Placement::Where::kUnknown:
      Reply(peer, wire::JoinFailed{ErrorCode::kDirectoryUnavailable,
                                   "the room directory is not answering; try again"});
      return true;
    case Placement::Where::kHere:
    // A room that is nowhere is left to this node as well: Join then finds no such room and
    // answers kRoomNotFound.
    case Placement::Where::kNowhere:
      break;
  }
  return false;
}

void Hub::Close(Peer& peer) {
  auto it = clients_.find(&peer);
  if (it == clients_.end()) return;
  Client& client = it->second;
  // The room is told while this client still counts towards the application. If Drop ends the
  // room, ReleaseIfUnused, called from Ended, thus keeps the application, which the lines below
  // still use.
  if (client.room) client.room->Drop(client.actor);
  if (client.inLobby) client.application->lobby.Remove(peer);
  Application* application = client.application;
  clients_.erase(it);
  if (!application) return;
  --application->clients;
  ReleaseIfUnused(*application);
}

// Its lobby may have an update queued on the loop, which reads the rooms and the directory's
// listings it holds: the application is freed by the loop after that.
void Hub::ReleaseIfUnused(Application& application) {
  // Both conditions count: a room can outlast the connections of its players, and a client in the
  // lobby has no room.
  if (application.clients > 0 || !application.rooms.empty()) return;
  auto it = applications_.find(application.key);
  boost::asio::post(loop_, [this, unused = std::move(it->second)] {
    if (directory_) directory_->Release(unused->key);
  });
  applications_.erase(it);
}

bool Hub::AtRoomLimit(const Application& application) const {
  // Looked up by id, not by key: with maxRooms at 10, six rooms of one version and four of another
  // refuse the next room to both.
  auto it = roomsPerId_.find(application.id);
  return it != roomsPerId_.end() && it->second >= static_cast<std::size_t>(settings_.maxRooms);
}

std::string Hub::RefuseHello(const wire::Hello& hello) const {
  // The protocol comes first because On(Hello) tests the same mismatch to choose the error code
  // and the close reason; a hello wrong in several ways is reported as a protocol error. An empty
  // result means the hello is accepted, and an empty list of applications admits any id.
  if (hello.protocol != wire::kProtocolVersion)
    return "protocol " + std::to_string(hello.protocol) + " is not served; this service speaks " +
           std::to_string(wire::kProtocolVersion);
  if (hello.appId.empty() || hello.appVersion.empty()) return "an application id and version are needed";
  if (hello.appVersion.size() > kMaximumVersionBytes)
    return "an application version may hold at most " + std::to_string(kMaximumVersionBytes) + " bytes";
  const auto& allowed = settings_.applications;
  if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), hello.appId) == allowed.end())
    return "application " + hello.appId + " is not served here";
  return {};
}

void Hub::On(Peer& peer, Client& client, wire::Hello& hello) {
  if (client.application) {
    Reply(peer, wire::Error{ErrorCode::kProtocol, "hello was already said"});
    return;
  }
  if (std::string problem = RefuseHello(hello); !problem.empty()) {
    const bool protocol = hello.protocol != wire::kProtocolVersion;
    Reply(peer, wire::Error{protocol ? ErrorCode::kProtocol : ErrorCode::kApplication, problem});
    peer.Close(kClosePolicy,
               protocol ? CloseReason("protocol not served") : CloseReason("application not served"));
    return;
  }
  // Each with its length: no pair makes another's key, nor does a key and a room name in the
  // directory's keys.
  const std::string key = std::to_string(hello.appId.size()) + ":" + hello.appId +
                          std::to_string(hello.appVersion.size()) + ":" + hello.appVersion;
  // The id "ab" with version "c" makes the key 2:ab1:c, while "a" with "bc" makes 1:a2:bc; without
  // the lengths both would read abc and share their rooms.
  auto& application = applications_[key];
  if (!application) application = std::make_unique<Application>(loop_, hello.appId, key, RemoteListings(key));
  // Matched by the decrement in Close. As long as it counts, the application is not released,
  // which keeps the plain pointer in the client valid.
  ++application->clients;
  client.application = application.get();
  Reply(peer, wire::Welcome{});
}

void Hub::On(Peer& peer, Client& client, wire::JoinLobby&) {
  // A client is in the lobby or in a room, not in both: Enter and Adopt take it out of the lobby
  // on the way in. Leaving a room does not bring it back; it has to ask again.
  if (client.room) {
    Reply(peer, wire::Error{ErrorCode::kAlreadyInRoom, "leave the room to join the lobby"});
    return;
  }
  client.inLobby = true;
  client.application->lobby.Add(peer);
}

void Hub::On(Peer& peer, Client& client, wire::CreateRoom& create) {
  if (client.room) return Reply(peer, wire::JoinFailed{ErrorCode::kAlreadyInRoom, "already in a room"});
  // Identify overwrites client.identity, so it comes after the test for a room: a member's refused
  // request must not change who its actor is.
  if (!Identify(peer, client, create.ticket, create.nickname)) return;
  if (std::string problem = CheckRoomName(create.name, settings_); !problem.empty())
    return Reply(peer, wire::JoinFailed{ErrorCode::kInvalidRequest, problem});
  Rooms& rooms = client.application->rooms;
  // A name held here needs no directory: Create turns the request into a join. Without a directory
  // this node decides alone.
  if (rooms.contains(create.name) || !directory_) return Create(peer, client, create);
  // The limit and the options are checked before the directory is asked, so that no name is
  // claimed for a room bound to be refused. Create checks them again, since other clients may have
  // made rooms during the wait.
  if (AtRoomLimit(*client.application))
    return Reply(peer, wire::JoinFailed{ErrorCode::kTooManyRooms, "no room can be created: too many rooms"});
  if (std::string problem = CheckRoomOptions(create.options, settings_); !problem.empty())
    return Reply(peer, wire::JoinFailed{ErrorCode::kInvalidRequest, problem});
  // A node past its targets sends new rooms to a less loaded one.
  if (std::string url = directory_->LessLoadedNode(); !url.empty()) return Reply(peer, wire::Redirect{url});
  // The name is this node's only once the directory says so; another node's room is joined there.
  const std::string app = client.application->key;
  // Copied because create is moved into the answer's callback, while the question still needs the
  // name when Ask puts it.
  const std::string name = create.name;
  Ask(
      peer, client, [&](auto done) { directory_->Claim(app, name, std::move(done)); },
      [this, create = std::move(create)](Peer& sender, Client& state, const Placement& placement) mutable {
        if (SentOn(sender, placement)) return;
        // Create moves nothing but the options out of the request, so create.name still holds for
        // the check that follows.
        Create(sender, state, create);
        // A name claimed for a room that could not be made after all is given back.
        if (!state.application->rooms.contains(create.name))
          directory_->Withdraw(state.application->key, create.name);
      });
}

// Creates the room here, or joins the one of that name that is here.
void Hub::Create(Peer& peer, Client& client, wire::CreateRoom& create) {
  if (client.room) return Reply(peer, wire::JoinFailed{ErrorCode::kAlreadyInRoom, "already in a room"});
  Rooms& rooms = client.application->rooms;
  // Creating a room that exists is a join, with the password from the options taken as the one to
  // check; the other options are ignored.
  if (auto it = rooms.find(create.name); it != rooms.end())
    return EnterWith(peer, client, it->second, create.options.password);
  if (AtRoomLimit(*client.application))
    return Reply(peer, wire::JoinFailed{ErrorCode::kTooManyRooms, "no room can be created: too many rooms"});
  if (std::string problem = CheckRoomOptions(create.options, settings_); !problem.empty())
    return Reply(peer, wire::JoinFailed{ErrorCode::kInvalidRequest, problem});
  // Hub derives from RoomHost privately, so the conversion has to be made here, inside the class;
  // make_shared could not do it.
  RoomHost& host = *this;
  const std::uint64_t serial = ++nextRoomSerial_;
  auto room = std::make_shared<Room>(loop_, settings_, host, serial, client.application->key, create.name,
                                     std::move(create.options));
  // The room is entered in all three maps before anyone joins it: Find knows a room by its place
  // in rooms, and a ListingChanged raised during the join would otherwise be dropped. Ended undoes
  // the three entries.
  rooms.emplace(create.name, room);
  roomsBySerial_.emplace(serial, room);
  ++roomsPerId_[client.application->id];
  // The creator goes straight in, without the password check that EnterWith makes.
  Enter(peer, client, room, true);
}

void Hub::On(Peer& peer, Client& client, wire::JoinRoom& join) {
  if (client.room) return Reply(peer, wire::JoinFailed{ErrorCode::kAlreadyInRoom, "already in a room"});
  if (!Identify(peer, client, join.ticket, join.nickname)) return;
  Rooms& rooms = client.application->rooms;
  // A room held here is served here, whichever node the token names.
  if (rooms.contains(join.name) || !directory_) return Join(peer, client, join);
  // A rejoin goes to the node its token names; a join to the node the directory names.
  const std::string node = TokenNode(join.rejoinToken);
  const bool elsewhere = !join.rejoinToken.empty() && !node.empty() && node != settings_.nodeId;
  // The token names this node or none, and the room is not here: Join answers kRoomNotFound
  // without asking the directory.
  if (!join.rejoinToken.empty() && !elsewhere) return Join(peer, client, join);
  const std::string app = client.application->key;
  const std::string name = join.name;
  Ask(
      peer, client,
      [&](auto done) {
        // LocateNode asks for the node alone, as the token already says where the player was;
        // Locate asks who holds the room.
        if (elsewhere) return directory_->LocateNode(node, std::move(done));
        directory_->Locate(app, name, std::move(done));
      },
      [this, join = std::move(join)](Peer& sender, Client& state, const Placement& placement) mutable {
        if (!SentOn(sender, placement)) Join(sender, state, join);
      });
}

// Joins or rejoins the room of that name here.
void Hub::Join(Peer& peer, Client& client, wire::JoinRoom& join) {
  if (client.room) return Reply(peer, wire::JoinFailed{ErrorCode::kAlreadyInRoom, "already in a room"});
  Rooms& rooms = client.application->rooms;
  auto it = rooms.find(join.name);
  if (it == rooms.end())
    return Reply(peer, wire::JoinFailed{ErrorCode::kRoomNotFound, "no room named " + join.name});
  // A token takes precedence over the password, which is then not looked at.
  if (!join.rejoinToken.empty()) return Rejoin(peer, client, it->second, join.rejoinToken);
  EnterWith(peer, client, it->second, join.password);
}

// Tickets expire on the wall clock: the content server that signs them knows no other.
bool Hub::Identify(Peer& peer, Client& client, const std::string& ticket, const std::string& nickname) {
  // Without a ticket key the user id stays empty, by which EnterAsAccount knows that there is no
  // account to match. With a key the nickname comes from the ticket, and the one in the request is
  // ignored.
  if (!settings_.ticketKey) {
    client.identity = {"", nickname};
    return true;
  }
  const auto claims = server::CheckTicket(*settings_.ticketKey, ticket, std::time(nullptr));
  if (!claims) {
    Reply(peer, wire::JoinFailed{ErrorCode::kNotSignedIn, "not signed in"});
    return false;
  }
  client.identity = {claims->userId, claims->nickname};
  return true;
}

bool Hub::EnterAsAccount(Peer& peer, Client& client, const std::shared_ptr<Room>& room) {
  const std::string& account = client.identity.userId;
  // The result says whether the join has been dealt with, not whether the client is in: a refusal
  // returns true too, and EnterWith must then send nothing more.
  if (account.empty()) return false;
  if (room->PlaysActively(account)) {
    Reply(peer, wire::JoinFailed{ErrorCode::kAlreadyInRoom, "this account already plays in room " +
                                                                room->name() + " on another device"});
    return true;
  }
  const auto taken = room->TakeOver(peer, client.identity);
  if (!taken) return false;
  Adopt(peer, client, room, *taken);
  return true;
}

void Hub::EnterWith(Peer& peer, Client& client, const std::shared_ptr<Room>& room,
                    std::string_view password) {
  // Comes before the password, so an account takes its inactive actor back without giving one.
  if (EnterAsAccount(peer, client, room)) return;
  const auto now = PasswordGuard::Clock::now();
  if (room->Private()) {
    // Asked before the password is checked: while the guard refuses, the right password is turned
    // down as well.
    if (std::string refusal = guard_.Refusal(client.passwords, client.address, now); !refusal.empty())
      return Reply(peer, wire::JoinFailed{ErrorCode::kTooManyWrongPasswords, refusal});
  }
  auto refused = room->CheckJoin(password);
  if (!refused) return Enter(peer, client, room, false);
  // Refusals for other reasons are answered at once and bring no delay.
  if (refused->code != ErrorCode::kWrongPassword) return Reply(peer, *refused);
  // The answer waits for as long as the guard says, and the client's further messages are held
  // meanwhile, so another try on this connection is not checked before this one is answered.
  Wait(peer, client, guard_.Wrong(client.passwords, client.address, now),
       [answer = std::move(*refused)](Peer& sender, Client&) { Reply(sender, answer); });
}

void Hub::Enter(Peer& peer, Client& client, const std::shared_ptr<Room>& room, bool created) {
  if (client.inLobby) client.application->lobby.Remove(peer);
  client.inLobby = false;
  client.room = room;
  // Join returns the actor number by which the room knows this client; the handlers below pass it
  // with each request.
  client.actor = room->Join(peer, created, client.identity);
}

void Hub::Rejoin(Peer& peer, Client& client, const std::shared_ptr<Room>& room, const std::string& token) {
  const auto rejoined = room->Rejoin(peer, token, client.identity);
  // A refused rejoin changes nothing for the client: it stays in the lobby if it was there, and
  // may send an ordinary join next.
  if (!rejoined)
    return Reply(peer, wire::JoinFailed{ErrorCode::kRejoinRefused, "room " + room->name() +
                                                                       " holds no player "
                                                                       "for that token"});
  Adopt(peer, client, room, *rejoined);
}

void Hub::Adopt(Peer& peer, Client& client, const std::shared_ptr<Room>& room,
                const Room::Rejoined& rejoined) {
  if (client.inLobby) client.application->lobby.Remove(peer);
  client.inLobby = false;
  client.room = room;
  client.actor = rejoined.actor;
  if (Peer* replaced = rejoined.replaced) {
    // The old connection lets go of the room before it is closed. Otherwise its own Close would
    // call Drop for an actor that now belongs to the new connection.
    if (auto old = clients_.find(replaced); old != clients_.end()) old->second.room.reset();
    replaced->Close(kClosePolicy, "replaced by a new connection of the same player");
  }
}

void Hub::On(Peer& peer, Client& client, wire::LeaveRoom&) {
  if (!client.room) return Reply(peer, wire::Error{ErrorCode::kNotInRoom, "not in a room"});
  // The move empties client.room, so the client counts as outside at once, while the local pointer
  // keeps the room alive through Leave even if its last member goes.
  std::shared_ptr<Room> room = std::move(client.room);
  room->Leave(client.actor);
  client.actor = 0;
  Reply(peer, wire::LeftRoom{});
}

void Hub::On(Peer& peer, Client& client, wire::SetProperties& set) {
  if (!client.room) return Reply(peer, wire::Error{ErrorCode::kNotInRoom, "not in a room"});
  ReplyError(peer, client.room->SetProperties(client.actor, std::move(set)));
}

void Hub::On(Peer& peer, Client& client, wire::UpdateSettings& update) {
  if (!client.room) return Reply(peer, wire::Error{ErrorCode::kNotInRoom, "not in a room"});
  ReplyError(peer, client.room->UpdateSettings(client.actor, update.update));
}

void Hub::On(Peer& peer, Client& client, wire::SendCall& call) {
  if (!client.room)
    return Reply(peer, wire::Error{ErrorCode::kNotInRoom, "not in a room: the call was not sent"});
  ReplyError(peer, client.room->Call(client.actor, std::move(call)));
}

void Hub::On(Peer& peer, Client& client, wire::RaiseEvent& event) {
  if (!client.room)
    return Reply(peer, wire::Error{ErrorCode::kNotInRoom, "not in a room: the event was not sent"});
  ReplyError(peer, client.room->Event(client.actor, std::move(event)));
}

void Hub::On(Peer& peer, Client&, wire::Ping& ping) { Reply(peer, wire::Pong{ping.sequence}); }

// Dispatch picks the handler by overload, and a plain On wins over this template when both fit. A
// message type added to the variant without an On of its own therefore compiles and gets this
// answer.
template <class ChannelMessage>
void Hub::On(Peer& peer, Client&, ChannelMessage&) {
  Reply(peer, wire::Error{ErrorCode::kProtocol, "chat and voice are served on /chat and /voice"});
}

std::shared_ptr<Room> Hub::RoomBySerial(std::uint64_t serial) const {
  auto it = roomsBySerial_.find(serial);
  // A room that has ended is not found even while the loop still has to free it, since Ended
  // removes its serial.
  return it == roomsBySerial_.end() ? nullptr : it->second.lock();
}

Hub::Application* Hub::Find(const Room& room) {
  auto it = applications_.find(room.app());
  if (it == applications_.end()) return nullptr;
  auto entry = it->second->rooms.find(room.name());
  // Comparing the pointers tells a room from a later one of the same name. For a room that has
  // ended, or after Stop, the result is null, so late calls from it have no effect.
  return entry != it->second->rooms.end() && entry->second.get() == &room ? it->second.get() : nullptr;
}

void Hub::ListingChanged(const Room& room) {
  Application* application = Find(room);
  if (!application) return;
  application->lobby.Changed(room.name());
  if (directory_) directory_->Announce(room.app(), room.Info());
}

void Hub::RemoteListingChanged(const std::string& app, const std::string& name) {
  // The app here is the application's key, as in Room::app. Without an entry there is no lobby to
  // update, and the change is passed over.
  if (auto it = applications_.find(app); it != applications_.end()) it->second->lobby.Changed(name);
}

const Listings& Hub::RemoteListings(const std::string& app) {
  // The result is a reference that the application's lobby goes on using, so the empty listings
  // have to be static rather than a local of the call.
  static const Listings kNone;
  return directory_ ? directory_->Remote(app) : kNone;
}

void Hub::Ended(Room& room) {
  Application* application = Find(room);
  // A second call for the same room ends here, so the count per id is lowered once for each room.
  if (!application) return;
  auto it = application->rooms.find(room.name());
  // The room is on the call stack: it is freed by the loop once the call has returned.
  boost::asio::post(loop_, [ended = std::move(it->second)] {});
  application->rooms.erase(it);
  roomsBySerial_.erase(room.serial());
  application->lobby.Changed(room.name());
  if (directory_) directory_->Withdraw(room.app(), room.name());
  // Create made the entry when it counted the room, so it is there to be found. Dropping it at
  // zero keeps the map to ids that have rooms.
  if (auto count = roomsPerId_.find(application->id); --count->second == 0) roomsPerId_.erase(count);
  // Comes last, because it may take the application out of the map and hand it to the loop to be
  // freed.
  ReleaseIfUnused(*application);
}

void Hub::Stop() {
  // Lobbies stay: a batched update may still be queued, and it finds their rooms gone.
  for (const auto& [key, application] : applications_) application->rooms.clear();
  roomsPerId_.clear();
  roomsBySerial_.clear();
  // Frees the last references that clients hold to rooms, and their timers with them. A Handle or
  // Close that comes later finds no entry and returns.
  clients_.clear();
}

}  // namespace ww::realtime
