// What the room logic sees of a connection: it can be sent encoded frames and be closed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/services/realtime/wire.h"

namespace ww::realtime {

// One encoded message, shared by every recipient of a fan-out and by the room's store, so a
// message is encoded once however many receive it.
using Payload = std::shared_ptr<const std::string>;

// The frame of one server message, ready to share.
Payload Encode(const services::wire::ServerMessage& message);

// WebSocket close codes the service uses.
constexpr std::uint16_t kCloseGoingAway = 1001;
constexpr std::uint16_t kClosePolicy = 1008;

// A close frame's reason: a fixed text of the service's own, so that nothing a client sent ever
// reaches one, in printable ASCII (so valid UTF-8, which a browser insists on) and short enough for
// a close frame. Both are checked where the text is written: any other does not compile.
class CloseReason {
 public:
  consteval CloseReason(const char* text) : text_(text) {
    std::size_t length = 0;
    for (; text[length] != '\0'; ++length) {
      if (text[length] < 0x20 || text[length] > 0x7E) NotAFixedReason();
    }
    if (length > kMaximumLength) NotAFixedReason();
  }
  std::string_view text() const { return text_; }

 private:
  static constexpr std::size_t kMaximumLength = 123;
  // Not constexpr, so that reaching it while compiling is an error.
  static void NotAFixedReason() {}

  const char* text_;
};

// What the stats line reports.
struct ServiceCounters {
  std::uint64_t deliveries = 0;              // messages sent to clients; on the protocol loop only
  std::atomic<std::uint64_t> queueDrops{0};  // clients dropped because they did not read
  std::atomic<std::uint64_t> floodDrops{0};  // clients dropped for flooding
};

// Called on the protocol loop only.
class Peer {
 public:
  virtual ~Peer() = default;
  // Queues a payload; a peer whose queue overflows is dropped instead, later, never inside Send.
  virtual void Send(const Payload& payload) = 0;
  // Sends what is queued, then closes the connection with that code and reason.
  virtual void Close(std::uint16_t code, CloseReason reason) = 0;
};

}  // namespace ww::realtime
