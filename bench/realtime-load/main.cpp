// realtime-load: rooms of players on the realtime service's wire, in each of which the master (and
// the next talkers) send calls to all, or voice packets on the voice endpoint, at a fixed rate;
// ends with one line of deliveries per second, latency percentiles and drops, and fails when a
// message was lost or arrived out of order.
#include <boost/asio/ip/tcp.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/support/descriptor_limit.h"
#include "load_plan.h"
#include "load_run.h"

namespace {

void Usage() {
  std::fputs(
      "usage: realtime-load --url ws://HOST:PORT/ [--mode calls|voice] [--rooms 5] [--seconds 10]\n"
      "                     [--warmup 2] [--players 16] [--talkers 1] [--rate 60] [--payload 0]\n"
      "                     [--threads N] [--server-pid PID]\n"
      "  --mode voice sends Opus-sized packets on /voice beside the url's /rooms instead of calls\n"
      "  --talkers, --rate and --payload: senders per room, messages a second each, bytes each\n"
      "  --server-pid adds the server's CPU seconds per 100,000 deliveries to the line\n",
      stderr);
}

bool ParseFlags(int argc, char** argv, ww::bench::LoadPlan& plan) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const char* value = argv[i + 1];
    if (flag == "--url")
      plan.url = value;
    else if (flag == "--mode" && (std::string(value) == "calls" || std::string(value) == "voice"))
      plan.mode = std::string(value) == "voice" ? ww::bench::LoadMode::kVoice : ww::bench::LoadMode::kCalls;
    else if (flag == "--talkers")
      plan.talkers = std::atoi(value);
    else if (flag == "--payload")
      plan.payload = std::atoi(value);
    else if (flag == "--rooms")
      plan.rooms = std::atoi(value);
    else if (flag == "--seconds")
      plan.seconds = std::atof(value);
    else if (flag == "--warmup")
      plan.warmupSeconds = std::atof(value);
    else if (flag == "--players")
      plan.players = std::atoi(value);
    else if (flag == "--rate")
      plan.rate = std::atof(value);
    else if (flag == "--threads")
      plan.threads = std::atoi(value);
    else if (flag == "--server-pid")
      plan.serverPid = std::atoi(value);
    else
      return false;
  }
  return argc % 2 == 1 && !plan.url.empty() && plan.rooms > 0 && plan.seconds > 0 &&
         plan.warmupSeconds >= 0 && plan.players >= 2 && plan.talkers >= 1 && plan.talkers <= plan.players &&
         plan.rate > 0 && plan.payload >= 0 && plan.payload <= 400 && plan.threads > 0;
}

}  // namespace

int main(int argc, char** argv) {
  ww::bench::LoadPlan plan;
  plan.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  if (!ParseFlags(argc, argv, plan)) {
    Usage();
    return 2;
  }
  ww::bench::RaiseDescriptorLimit();
  std::string error;
  const auto report = ww::bench::RunLoad(plan, error);
  if (!report) {
    std::fprintf(stderr, "realtime-load: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", report->line.c_str());
  if (!report->problem.empty()) {
    std::fprintf(stderr, "realtime-load: %s\n", report->problem.c_str());
    return 1;
  }
  return 0;
}
