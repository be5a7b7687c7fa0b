// loopback-floor: the kernel's own cost of one small TCP send over loopback to a reader on another
// core, by plain send() or batched through io_uring. A realtime server that keeps up writes one
// message per send, so this is the least CPU a delivery can cost on the machine, whatever the
// server does in user space.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/descriptor_limit.h"
#include "floor_run.h"

namespace {

void Usage() {
  std::fputs(
      "usage: loopback-floor [--path send|uring] [--sockets 9375] [--seconds 5] [--bytes 40] [--rate 60]\n"
      "                      [--readers 8] [--sender-core 0] [--first-reader-core 2]\n"
      "  sends --bytes to each of --sockets --rate times a second from one pinned thread, and reports\n"
      "  the sends per second and the sender core's busy time per send, kernel work included\n",
      stderr);
}

bool ParsePath(const std::string& value, ww::bench::SendPath& path) {
  if (value == "send")
    path = ww::bench::SendPath::kSend;
  else if (value == "uring")
    path = ww::bench::SendPath::kUring;
  else
    return false;
  return true;
}

bool ParseFlags(int argc, char** argv, ww::bench::FloorPlan& plan) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const char* value = argv[i + 1];
    if (flag == "--path") {
      if (!ParsePath(value, plan.path)) return false;
    } else if (flag == "--sockets") {
      plan.sockets = std::atoi(value);
    } else if (flag == "--seconds") {
      plan.seconds = std::atof(value);
    } else if (flag == "--bytes") {
      plan.messageBytes = std::atoi(value);
    } else if (flag == "--rate") {
      plan.sendsPerSocket = std::atof(value);
    } else if (flag == "--readers") {
      plan.readers = std::atoi(value);
    } else if (flag == "--sender-core") {
      plan.senderCore = std::atoi(value);
    } else if (flag == "--first-reader-core") {
      plan.firstReaderCore = std::atoi(value);
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && plan.sockets > 0 && plan.seconds > 0 && plan.messageBytes > 0 &&
         plan.sendsPerSocket > 0 && plan.readers > 0;
}

}  // namespace

int main(int argc, char** argv) {
  ww::bench::FloorPlan plan;
  if (!ParseFlags(argc, argv, plan)) {
    Usage();
    return 2;
  }
  ww::bench::RaiseDescriptorLimit();
  const ww::bench::FloorResult result = ww::bench::RunFloor(plan);
  if (!result.error.empty()) {
    std::fprintf(stderr, "loopback-floor: %s\n", result.error.c_str());
    return 1;
  }
  std::printf(
      "path=%s sockets=%d offered_per_s=%.0f sends_per_s=%.0f sender_core_busy=%.2f us_per_send=%.2f\n",
      plan.path == ww::bench::SendPath::kUring ? "uring" : "send", plan.sockets,
      plan.sockets * plan.sendsPerSocket, result.sendsPerSecond, result.senderCoreBusy,
      result.microsecondsPerSend);
  if (!result.everyByteArrived) {
    std::fputs("loopback-floor: some bytes never reached their reader\n", stderr);
    return 1;
  }
  return 0;
}
