// Rejoin tokens from the operating system's random source, and comparing secrets in constant time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ww::realtime {

// That many random bytes as hex digits, or empty when the system has no randomness to give.
std::string RandomHex(std::size_t bytes);

// 128 random bits as 32 hex digits; empty when the system has no randomness to give, which leaves
// that player without a way to rejoin rather than with a guessable one.
std::string NewToken();

// Whether two secrets are equal, in a time that depends only on their lengths.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace ww::realtime
