// Splitting a load over threads and putting their figures together.
#include "load_driver.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "load_thread.h"

namespace ww::bench {
namespace {

// Turns a load plan into threads and their tallies into one result. RunLoad fixes a common time
// window, divides connections and rate among LoadThread objects, runs each on its own std::thread
// and merges only after all have been joined, which is why the tallies need no lock. The request
// builders are separate: they produce the bytes that a caller puts into the plan beforehand.
Clock::duration Seconds(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

LoadResult Merge(const std::vector<std::unique_ptr<LoadThread>>& threads, double seconds) {
  LoadResult result;
  result.seconds = seconds;
  for (const auto& thread : threads) {
    const Tally& tally = thread->tally();
    result.measured += tally.measured;
    result.total += tally.total;
    result.errors += tally.errors;
    result.reconnects += tally.reconnects;
    result.timeouts += tally.timeouts;
    result.latenciesMicroseconds.insert(result.latenciesMicroseconds.end(), tally.latencies.begin(),
                                        tally.latencies.end());
  }
  // Percentile reads by position and relies on this order.
  std::sort(result.latenciesMicroseconds.begin(), result.latenciesMicroseconds.end());
  return result;
}

}  // namespace

double LoadResult::Percentile(double fraction) const {
  if (latenciesMicroseconds.empty()) return 0;
  // Rounds down to a sample that was really measured: with 5 latencies, 0.5 picks index 2, 0.99
  // picks 3 (from 3.96) and 1.0 picks 4. The fraction must lie between 0 and 1.
  auto index = static_cast<std::size_t>(fraction * static_cast<double>(latenciesMicroseconds.size() - 1));
  return latenciesMicroseconds[index] / 1000.0;
}

// A paced thread sends at its share of the rate; the threads' schedules are staggered so that
// together they send evenly.
LoadResult RunLoad(const LoadPlan& plan) {
  const Clock::time_point begin = Clock::now();
  Window window;
  // The warm-up counts from before the connections are opened, so connecting uses up part of it.
  window.start = begin + Seconds(plan.warmupSeconds);
  window.end = window.start + Seconds(plan.seconds);
  // No thread is left without a connection, and a thread count of zero or less still gives one.
  const int count = std::max(1, std::min(plan.threads, plan.connections));
  std::vector<std::unique_ptr<LoadThread>> threads;
  for (int t = 0; t < count; ++t) {
    // The first threads take the remainder: 32 connections over 3 threads become 11, 11 and 10.
    const int connections = plan.connections / count + (t < plan.connections % count ? 1 : 0);
    const double rate = plan.rate * connections / plan.connections;
    // At 1000 requests a second, 2 threads with 16 connections each send every 2 ms; the offsets 0
    // and 1 ms make that one send per millisecond overall.
    const Clock::duration interval = rate > 0 ? Seconds(1 / rate) : Clock::duration::zero();
    threads.push_back(
        std::make_unique<LoadThread>(plan, connections, window, interval, interval * t / count));
  }
  std::vector<std::thread> running;
  // The lambda refers to an element of the vector, which must not change until the joins are done.
  for (const auto& thread : threads) running.emplace_back([&thread] { thread->Run(); });
  for (std::thread& thread : running) thread.join();
  return Merge(threads, plan.seconds);
}

std::string GetRequest(const std::string& host, const std::string& path) {
  // HTTP/1.1 keeps the connection alive by default, so no Connection header is needed.
  return "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: content-load\r\n\r\n";
}

std::string FormRequest(const std::string& host, const std::string& path, const std::string& field,
                        const std::string& value) {
  const std::string boundary = "------------------------contentload";
  // Each delimiter is the boundary with two dashes in front, and the last has two more behind it.
  // Content-Length below is taken from the finished body, so it covers them all.
  std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field + "\"\r\n\r\n" +
                     value + "\r\n--" + boundary + "--\r\n";
  return "POST " + path + " HTTP/1.1\r\nHost: " + host +
         "\r\nUser-Agent: content-load\r\nContent-Type: multipart/form-data; boundary=" + boundary +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace ww::bench
