// What the kernel alone charges a sender for one small TCP send over loopback, with the readers
// on other cores: the floor under any server that writes one message per send.
#pragma once

#include <string>

namespace ww::bench {

enum class SendPath { kSend, kUring };

struct FloorPlan {
  int sockets = 9375;  // 625 rooms of 15 receivers
  double seconds = 5;
  int messageBytes = 40;       // one call of the realtime benchmark, framed
  double sendsPerSocket = 60;  // per second, in ticks of one round each
  int readers = 8;
  int senderCore = 0;
  int firstReaderCore = 2;
  SendPath path = SendPath::kSend;
};

struct FloorResult {
  double sendsPerSecond = 0;
  double senderCoreBusy = 0;  // share of the sender's core in use, kernel and interrupts included
  double microsecondsPerSend = 0;
  bool everyByteArrived = false;
  std::string error;  // empty when the run took place
};

FloorResult RunFloor(const FloorPlan& plan);

}  // namespace ww::bench
