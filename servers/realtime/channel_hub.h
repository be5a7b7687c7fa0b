// The protocol of the chat and voice endpoints: a connection opens the channel of its room with
// the credential its actor was given on joining, then publishes chat messages or sends voice
// packets, which the room's channels pass on under the actor and nickname the service stamped.
#pragma once

#include <memory>
#include <unordered_map>

#include "servers/realtime/channels.h"
#include "servers/realtime/endpoint.h"
#include "servers/realtime/hub.h"

namespace ww::realtime {

class ChannelHub final : public Endpoint {
 public:
  // The rooms are the hub's, found by their serial.
  ChannelHub(Channel channel, const Hub& rooms) : channel_(channel), rooms_(rooms) {}

  void Open(Peer& peer, std::string address) override;
  void Handle(Peer& peer, services::wire::ClientMessage&& message) override;
  void Close(Peer& peer) override;

 private:
  struct Client {
    std::weak_ptr<Room> room;  // a room that has ended leaves its channels closed
    int actor = 0;             // 0 until the channel is open
  };

  void On(Peer& peer, Client& client, services::wire::OpenChannel& open);
  void On(Peer& peer, Client& client, services::wire::Publish& publish);
  void On(Peer& peer, Client& client, services::wire::SendVoice& voice);
  void On(Peer& peer, Client& client, services::wire::Ping& ping);
  // Anything else belongs on another endpoint.
  template <class Other>
  void On(Peer& peer, Client& client, Other& other);

  // Hands what the client sent to its room's channels, and their refusal back to it.
  template <class Pass>
  void PassOn(Peer& peer, const Client& client, Pass pass);
  void Refuse(Peer& peer, services::ErrorCode code, std::string why);
  const char* Path() const { return channel_ == Channel::kChat ? "/chat" : "/voice"; }

  Channel channel_;
  const Hub& rooms_;
  std::unordered_map<Peer*, Client> clients_;
};

}  // namespace ww::realtime
