// Encoding a server message once for all who receive it.
#include "servers/realtime/peer.h"

namespace ww::realtime {

Payload Encode(const services::wire::ServerMessage& message) {
  return std::make_shared<const std::string>(services::wire::EncodeFrame(message));
}

}  // namespace ww::realtime
