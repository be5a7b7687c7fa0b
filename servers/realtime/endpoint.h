// What serves the connections of one WebSocket endpoint, on the protocol loop: told when one
// opens, of each message it sends, and when it is gone.
#pragma once

#include <string>

#include "platform/services/realtime/wire.h"
#include "servers/realtime/peer.h"

namespace ww::realtime {

class Endpoint {
 public:
  virtual ~Endpoint() = default;
  // `address` is where the connection comes from.
  virtual void Open(Peer& peer, std::string address) = 0;
  virtual void Handle(Peer& peer, services::wire::ClientMessage&& message) = 0;
  virtual void Close(Peer& peer) = 0;
};

// The service's endpoints by the path a connection upgrades on.
struct Endpoints {
  Endpoint& rooms;  // "/rooms"
  Endpoint& chat;   // "/chat"
  Endpoint& voice;  // "/voice"
};

}  // namespace ww::realtime
