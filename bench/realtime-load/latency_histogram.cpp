// Log-linear buckets: exact below 2048 µs, then 1024 buckets per power of two.
#include "latency_histogram.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace ww::bench {

namespace {

constexpr int kSubBits = 10;
constexpr std::uint64_t kSub = std::uint64_t{1} << kSubBits;
constexpr int kMaxShift = 30;  // beyond 2^40 µs (12 days) values are clamped
// 32 groups of 1024: the first two hold the exact values below 2048, the other 30 the shifts from
// 1 to kMaxShift.
constexpr std::size_t kBuckets = (kMaxShift + 2) * kSub;

// For 5003 the bit width is 13, so shift is 2, sub is 1250 and the index 3 * 1024 + 226 = 3298.
// Beyond the range, both minimums lead to the last bucket.
std::size_t Index(std::uint64_t micros) {
  if (micros < 2 * kSub) return static_cast<std::size_t>(micros);
  const int shift = std::min(static_cast<int>(std::bit_width(micros)) - 1 - kSubBits, kMaxShift);
  const std::uint64_t sub = std::min(micros >> shift, 2 * kSub - 1);
  return static_cast<std::size_t>((shift + 1) * kSub + (sub - kSub));
}

// The inverse of Index, giving a bucket's low edge: 3298 yields shift 2 and (226 + 1024) << 2 =
// 5000, the start of 5000 to 5003.
std::uint64_t Lowest(std::size_t index) {
  if (index < 2 * kSub) return index;
  const auto shift = index / kSub - 1;
  return (index % kSub + kSub) << shift;
}

}  // namespace

LatencyHistogram::LatencyHistogram() : buckets_(kBuckets, 0) {}

void LatencyHistogram::Record(std::uint64_t micros) {
  ++buckets_[Index(micros)];
  ++count_;
  max_ = std::max(max_, micros);
}

void LatencyHistogram::Merge(const LatencyHistogram& other) {
  for (std::size_t i = 0; i < kBuckets; ++i) buckets_[i] += other.buckets_[i];
  count_ += other.count_;
  max_ = std::max(max_, other.max_);
}

std::uint64_t LatencyHistogram::Quantile(double q) const {
  if (count_ == 0) return 0;
  // Half of 5 samples is rank 3. At least 1 is needed, or q = 0 would stop at bucket 0 even when
  // it is empty.
  const auto rank = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(q * count_)));
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < kBuckets; ++i) {
    seen += buckets_[i];
    if (seen >= rank) return std::min(Lowest(i), max_);
  }
  return max_;
}

}  // namespace ww::bench
