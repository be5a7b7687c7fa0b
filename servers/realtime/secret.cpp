// Tokens from getentropy and a comparison that does not stop at the first difference.
#include "servers/realtime/secret.h"

#include <unistd.h>

#include <cstdint>

namespace ww::realtime {

std::string RandomHex(std::size_t count) {
  unsigned char bytes[256];
  // The size test comes first, so getentropy never writes past the buffer; 256 bytes is also the
  // most it gives per call.
  if (count > sizeof bytes || getentropy(bytes, count) != 0) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    // High half first: byte 0x3f becomes "3f".
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  return text;
}

std::string NewToken() { return RandomHex(16); }

bool SameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::uint8_t difference = 0;
  // OR keeps every differing bit, so later equal bytes cannot clear an earlier mismatch; two empty
  // strings compare equal.
  for (std::size_t i = 0; i < a.size(); ++i)
    difference |=
        static_cast<std::uint8_t>(static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
  return difference == 0;
}

}  // namespace ww::realtime
