// xoshiro256** with unbiased bounded draws.
#include "platform/core/random.h"

#include <cassert>

namespace ww::core {
namespace {

// Spreads one seed over four state words with SplitMix, then advances them once per Next. Index
// and Unit both draw through Next, so an extra draw anywhere shifts all later results.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
  for (auto& word : state_) word = SplitMix(seed);
}

std::uint64_t Random::Next() {
  const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 45);
  return result;
}

int Random::Index(int n) {
  assert(n > 0);
  const auto bound = static_cast<std::uint64_t>(n);
  // Reject the top partial block so every index is equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  // The limit is a multiple of bound; for 10, only the top five values are redrawn.
  std::uint64_t draw = Next();
  while (draw >= limit) draw = Next();
  return static_cast<int>(draw % bound);
}

// Keeps 53 bits, which a double holds exactly, so the result stays below 1.
double Random::Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

}  // namespace ww::core
