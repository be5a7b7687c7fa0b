// Latencies in microseconds, counted in log-linear buckets (0.1% resolution) so that millions of
// samples cost a fixed amount of memory and merge across threads.
#pragma once

#include <cstdint>
#include <vector>

namespace ww::bench {

class LatencyHistogram {
 public:
  LatencyHistogram();

  void Record(std::uint64_t micros);
  void Merge(const LatencyHistogram& other);
  std::uint64_t count() const { return count_; }
  std::uint64_t max() const { return max_; }
  // The latency that a fraction q (0 to 1) of the samples do not exceed; 0 without samples.
  std::uint64_t Quantile(double q) const;

 private:
  std::vector<std::uint64_t> buckets_;
  std::uint64_t count_ = 0;
  std::uint64_t max_ = 0;
};

}  // namespace ww::bench
