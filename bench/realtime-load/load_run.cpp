// The load driver's run: event-loop threads, room set-up, the timed window and the checks.
#include "load_run.h"

#include <unistd.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "load_room.h"

namespace ww::bench {

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// Rooms of one loop that connect at the same time; more only fills the server's listen queue.
constexpr std::size_t kConcurrentSetups = 4;
// How long the run waits, once sending has ended, for messages still under way. Running out of
// this time is no error in itself: the report is made anyway.
constexpr auto kDrainTimeout = 10s;

// One event loop with its thread and its rooms. The guard keeps run() from returning while the
// loop has nothing to do. Members are destroyed in reverse order, so the rooms go before the tally
// and the loop they hold references to.
struct Worker {
  asio::io_context loop{1};
  asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(loop);
  LoadTally tally;
  std::vector<std::unique_ptr<LoadRoom>> rooms;
  // Index of the next room to start; the rooms before it have been started already.
  std::size_t started = 0;
  std::thread thread;
};

// The rooms endpoint below the url, and the voice endpoint beside it.
std::optional<LoadTargets> Resolve(const std::string& url, std::string& error) {
  constexpr std::string_view kScheme = "ws://";
  if (!url.starts_with(kScheme)) {
    error = "the url must start with ws://";
    return std::nullopt;
  }
  // A url without a path leaves slash at npos: the authority is then all of the rest and the base
  // is "/".
  const std::string rest = url.substr(kScheme.size());
  const auto slash = rest.find('/');
  const std::string authority = rest.substr(0, slash);
  std::string base = slash == std::string::npos ? "/" : rest.substr(slash);
  // Takes off "rooms" but keeps its slash: "/game/rooms" becomes "/game/", from which
  // "/game/rooms" and "/game/voice" are built.
  if (base.ends_with("/rooms")) base.resize(base.size() - 5);
  if (!base.ends_with('/')) base += '/';
  const auto colon = authority.rfind(':');
  if (colon == std::string::npos) {
    error = "the url needs a port";
    return std::nullopt;
  }
  asio::io_context context;
  boost::system::error_code failure;
  auto results =
      tcp::resolver(context).resolve(authority.substr(0, colon), authority.substr(colon + 1), failure);
  if (failure || results.empty()) {
    error = "cannot resolve " + authority + ": " + failure.message();
    return std::nullopt;
  }
  // Only the first address found is used, and both endpoints share it, so they differ in path
  // alone.
  const auto endpoint = results.begin()->endpoint();
  return LoadTargets{{endpoint, authority, base + "rooms"}, {endpoint, authority, base + "voice"}};
}

// Seconds of user and system time the process has used, or a negative number.
double CpuSeconds(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The process name stands in parentheses and may itself hold spaces or a ')', so the fields are
  // counted from the last one. What follows it is field 3; user and system time are fields 14 and
  // 15. An unreadable file gives empty text and so -1.
  const auto end = text.rfind(')');
  if (end == std::string::npos) return -1;
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stod(field);
  }
  // The kernel counts in clock ticks: 300 ticks at 100 a second are 3 seconds.
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Does nothing once every room has been started. Each room that becomes ready calls this again, so
// the calls posted at the start set how many set-ups run side by side.
void StartNext(Worker& worker) {
  if (worker.started < worker.rooms.size()) worker.rooms[worker.started++]->Start();
}

// Polls every 5 ms. The condition is tested before the deadline, so one that already holds counts
// even when the time is up.
template <class Predicate>
bool WaitFor(Predicate done, LoadClock::time_point deadline) {
  while (!done()) {
    if (LoadClock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

std::string Millis(std::uint64_t micros) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(micros) / 1000.0);
  return text;
}

// Rooms and callbacks keep references to window_ and to the workers, so workers_ gets its size in
// the constructor and must not be resized afterwards. The calling thread only waits and measures;
// the rooms work on the loops' threads.
class Run {
 public:
  Run(const LoadPlan& plan, const LoadTargets& targets)
      : plan_(plan), targets_(targets), workers_(plan.threads) {
    window_.origin = LoadClock::now();
    window_.period = std::chrono::duration_cast<std::chrono::nanoseconds>(1s / plan.rate);
    for (int i = 0; i < plan.rooms; ++i) {
      // Deals the rooms out in turn: with two workers, rooms 0, 2 and 4 go to the first, 1 and 3
      // to the second.
      Worker& worker = workers_[static_cast<std::size_t>(i) % workers_.size()];
      worker.rooms.push_back(std::make_unique<LoadRoom>(worker.loop, targets_, "load-" + std::to_string(i),
                                                        plan, window_, worker.tally, [this, &worker] {
                                                          ++ready_;
                                                          StartNext(worker);
                                                        }));
    }
  }

  std::optional<LoadReport> Go(std::string& error) {
    for (Worker& worker : workers_) {
      for (std::size_t i = 0; i < kConcurrentSetups; ++i)
        asio::post(worker.loop, [&worker] { StartNext(worker); });
      worker.thread = std::thread([&worker] { worker.loop.run(); });
    }
    // The time allowed grows with the rooms: 100 of them get 30 s + 5 s. A single failure ends the
    // wait early.
    const bool ready = WaitFor([this] { return ready_ == plan_.rooms || Failures() > 0; },
                               LoadClock::now() + 30s + plan_.rooms * 50ms);
    if (!ready || Failures() > 0) {
      error = Failures() > 0 ? "set-up failed" : "the rooms were not set up in time";
      // The loops must be at rest before FirstProblem reads a plain string that they write.
      Stop();
      if (Failures() > 0) error += ": " + FirstProblem();
      return std::nullopt;
    }
    const double cpu = Measure();
    // The result is ignored on purpose: messages still missing after the timeout show up in the
    // rooms' drops and checks.
    WaitFor([this] { return Drained() || Failures() > 0; }, LoadClock::now() + kDrainTimeout);
    Stop();
    return Report(cpu);
  }

 private:
  // Drives the rooms through warm-up and the window; the server's CPU seconds in the window.
  double Measure() {
    // The short lead lets the posted calls reach their loops before the first send is due.
    const auto start = LoadClock::now() + 20ms;
    // Both ends of the window are set before anything is posted below, so the loops see them when
    // they begin to send.
    window_.measureFrom = start + std::chrono::duration_cast<LoadClock::duration>(
                                      std::chrono::duration<double>(plan_.warmupSeconds));
    window_.measureTo = window_.measureFrom + std::chrono::duration_cast<LoadClock::duration>(
                                                  std::chrono::duration<double>(plan_.seconds));
    int index = 0;
    for (Worker& worker : workers_) {
      for (auto& room : worker.rooms) {
        // Spreads the rooms' sends over one period instead of sending in bursts: with a 20 ms
        // period and 4 rooms they start at 0, 5, 10 and 15 ms.
        const auto first = start + window_.period * index++ / plan_.rooms;
        asio::post(worker.loop, [&room, first] { room->BeginSending(first); });
      }
    }
    std::this_thread::sleep_until(window_.measureFrom);
    // Read when the warm-up ends, so that set-up and warm-up are left out of the difference.
    const double before = plan_.serverPid ? CpuSeconds(plan_.serverPid) : 0;
    std::this_thread::sleep_until(window_.measureTo);
    return plan_.serverPid ? CpuSeconds(plan_.serverPid) - before : 0;
  }

  // Reads tallies and rooms without locks, so the loops must have been stopped first.
  LoadReport Report(double cpu) const {
    LatencyHistogram latency;
    std::uint64_t measured = 0;
    std::uint64_t drops = 0;
    LoadReport report;
    for (const Worker& worker : workers_) {
      latency.Merge(worker.tally.latency);
      measured += worker.tally.measured;
      for (const auto& room : worker.rooms) {
        drops += room->Drops();
        // Keeps the first room's problem only, while drops are summed over all rooms.
        if (report.problem.empty()) report.problem = room->Check();
      }
    }
    // A failed player takes precedence over what the rooms' checks found.
    if (Failures() > 0) report.problem = FirstProblem();
    const double perSecond = static_cast<double>(measured) / plan_.seconds;
    char line[320];
    std::snprintf(line, sizeof line,
                  "mode=%s rooms=%d talkers=%d deliveries_per_s=%.0f p50_ms=%s p99_ms=%s drops=%llu",
                  plan_.mode == LoadMode::kVoice ? "voice" : "calls", plan_.rooms, plan_.talkers, perSecond,
                  Millis(latency.Quantile(0.5)).c_str(), Millis(latency.Quantile(0.99)).c_str(),
                  static_cast<unsigned long long>(drops));
    report.line = line;
    // Without deliveries there is nothing to divide by. As an example, 6 CPU seconds for 1,200,000
    // deliveries give 0.500.
    if (plan_.serverPid && measured > 0) {
      std::snprintf(line, sizeof line, " server_cpu_s_per_100k=%.3f",
                    cpu * 100000.0 / static_cast<double>(measured));
      report.line += line;
    }
    std::snprintf(line, sizeof line, " p999_ms=%s max_ms=%s", Millis(latency.Quantile(0.999)).c_str(),
                  Millis(latency.max()).c_str());
    report.line += line;
    return report;
  }

  // All loops are told to stop before the first join, so they wind down together. Handlers still
  // queued are not run.
  void Stop() {
    for (Worker& worker : workers_) worker.loop.stop();
    for (Worker& worker : workers_) {
      if (worker.thread.joinable()) worker.thread.join();
    }
  }

  int Failures() const {
    int failures = 0;
    for (const Worker& worker : workers_) failures += worker.tally.failures.load();
    return failures;
  }

  // Only once the loops have stopped.
  std::string FirstProblem() const {
    for (const Worker& worker : workers_) {
      if (!worker.tally.firstProblem.empty()) return worker.tally.firstProblem;
    }
    return "a player failed";
  }

  // Meaningful only after the window: during sending the two counters can match for a moment
  // between messages.
  bool Drained() const {
    for (const Worker& worker : workers_) {
      if (worker.tally.received.load() < worker.tally.expected.load()) return false;
    }
    return true;
  }

  const LoadPlan& plan_;
  const LoadTargets& targets_;
  LoadWindow window_;
  std::vector<Worker> workers_;
  std::atomic<int> ready_{0};
};

}  // namespace

std::optional<LoadReport> RunLoad(const LoadPlan& plan, std::string& error) {
  const auto targets = Resolve(plan.url, error);
  if (!targets) return std::nullopt;
  // The run keeps references to the plan and the targets, so both have to outlive it, as they do
  // here.
  Run run(plan, *targets);
  return run.Go(error);
}

}  // namespace ww::bench
