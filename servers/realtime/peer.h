// What the room logic sees of a connection: it can be sent encoded frames and be closed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace ww::realtime {

// One encoded message, shared by every recipient of a fan-out and by the room's store, so a
// message is encoded once however many receive it.
using Payload = std::shared_ptr<const std::string>;

// WebSocket close codes the service uses.
constexpr std::uint16_t kCloseGoingAway = 1001;
constexpr std::uint16_t kClosePolicy = 1008;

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
  virtual void Close(std::uint16_t code, std::string reason) = 0;
};

}  // namespace ww::realtime
