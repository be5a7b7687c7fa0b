// The byte ranges of well-formed UTF-8, one byte at a time.
#include "servers/realtime/websocket/utf8_stream.h"

namespace ww::realtime {

bool Utf8Stream::Feed(std::string_view piece) {
  for (const char c : piece) {
    if (!valid_) break;
    const auto byte = static_cast<unsigned char>(c);
    if (needed_ == 0) {
      valid_ = Start(byte);
    } else if (byte < low_ || byte > high_) {
      valid_ = false;
    } else {
      --needed_;
      low_ = 0x80;
      high_ = 0xBF;
    }
  }
  return valid_;
}

// The first byte says how many follow and, for the edges of the ranges, where the next lies:
// after E0 no overlong form, after ED no surrogate, after F0 no overlong, after F4 nothing past
// U+10FFFF.
bool Utf8Stream::Start(unsigned char byte) {
  if (byte < 0x80) return true;
  if (byte < 0xC2 || byte > 0xF4) return false;
  needed_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
  if (byte == 0xE0) low_ = 0xA0;
  if (byte == 0xED) high_ = 0x9F;
  if (byte == 0xF0) low_ = 0x90;
  if (byte == 0xF4) high_ = 0x8F;
  return true;
}

}  // namespace ww::realtime
