// The seeded random source of one App; every draw of the game goes through it.
#pragma once

#include <array>
#include <cstdint>

namespace ww::core {

// xoshiro256** seeded through splitmix64: the same seed gives the same draws on every platform,
// which std::uniform_int_distribution does not promise.
class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { Seed(seed); }

  void Seed(std::uint64_t seed);
  std::uint64_t Next();
  // Uniform in 0 … n-1; n must be positive.
  int Index(int n);
  // Uniform in min … max-1 (the engine's integer range convention).
  int Range(int min, int max) { return min + Index(max - min); }
  // Uniform in [0, 1).
  double Unit();

 private:
  std::array<std::uint64_t, 4> state_{};
};

}  // namespace ww::core
