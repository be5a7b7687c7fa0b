// content-load: drives one URL of a server at a fixed concurrency, or at a fixed rate, and prints
// one line of key=value figures (requests per second, latency percentiles, errors, timeouts).
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "load_driver.h"

namespace {

// The driver's own CPU time, so that a run can show it was not the bottleneck.
double CpuSeconds() {
  // Covers every thread of the process in both user and kernel mode, from its start and not just
  // the measured window.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void Usage() {
  // Goes to stderr so that stdout carries nothing but the line of figures.
  std::fputs(
      "usage: content-load --port N (--get PATH | --check KIND) [--host 127.0.0.1] [--connections 32]\n"
      "                    [--threads 2] [--warmup 1] [--seconds 5] [--rate R] [--timeout S]\n"
      "  --rate R     send R requests a second over all connections on a schedule, whatever the replies\n"
      "               (default: a closed loop, each connection sends when its last reply is in)\n"
      "  --timeout S  a reply later than S seconds counts as a timeout (default: none)\n",
      stderr);
}

}  // namespace

int main(int argc, char** argv) {
  ww::bench::LoadPlan plan;
  std::string get;
  std::string check;
  // Arguments are read as pairs of flag and value, hence the step of two.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    std::string value = argv[i + 1];
    // Text that is no number becomes 0 in atoi and atof; for the port, connections and seconds the
    // check after the loop then rejects it.
    if (flag == "--port")
      plan.port = std::atoi(value.c_str());
    else if (flag == "--host")
      plan.host = value;
    else if (flag == "--get")
      get = value;
    else if (flag == "--check")
      check = value;
    else if (flag == "--connections")
      plan.connections = std::atoi(value.c_str());
    else if (flag == "--threads")
      plan.threads = std::atoi(value.c_str());
    else if (flag == "--warmup")
      plan.warmupSeconds = std::atof(value.c_str());
    else if (flag == "--seconds")
      plan.seconds = std::atof(value.c_str());
    else if (flag == "--rate")
      plan.rate = std::atof(value.c_str());
    else if (flag == "--timeout")
      plan.timeoutSeconds = std::atof(value.c_str());
    else
      return Usage(), 2;
  }
  // The two empty() results are equal when both or neither of --get and --check were given, so
  // exactly one is required. RunLoad divides by the connections and the rps figure by the seconds,
  // so neither may be zero. Threads need no check because RunLoad limits them.
  if (plan.port <= 0 || get.empty() == check.empty() || plan.connections < 1 || plan.seconds <= 0 ||
      plan.rate < 0 || plan.timeoutSeconds < 0) {
    return Usage(), 2;
  }
  // The host goes into the Host header here and is also the address that the connections open.
  plan.request = get.empty() ? ww::bench::FormRequest(plan.host, "/checkfileshash.php", "checkType", check)
                             : ww::bench::GetRequest(plan.host, get);
  ww::bench::LoadResult result = ww::bench::RunLoad(plan);
  // The rate comes from the measured replies alone: 5000 of them in a 5 second window print
  // rps=1000. Errors and timeouts also include those of the warm-up.
  std::printf(
      "requests=%llu total=%llu rps=%.0f p50_ms=%.3f p99_ms=%.3f max_ms=%.3f errors=%llu reconnects=%llu "
      "timeouts=%llu driver_cpu_s=%.2f\n",
      static_cast<unsigned long long>(result.measured), static_cast<unsigned long long>(result.total),
      static_cast<double>(result.measured) / result.seconds, result.Percentile(0.50), result.Percentile(0.99),
      result.Percentile(1.0), static_cast<unsigned long long>(result.errors),
      static_cast<unsigned long long>(result.reconnects), static_cast<unsigned long long>(result.timeouts),
      CpuSeconds());
  // A script can tell the outcomes apart: 0 for a run with no error or timeout, 1 for one that had
  // some, 2 for bad arguments.
  return result.errors == 0 && result.timeouts == 0 ? 0 : 1;
}
