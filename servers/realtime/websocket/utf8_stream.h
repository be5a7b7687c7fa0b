// Checks text for UTF-8 as its pieces arrive, so that a message can be refused at the first byte
// no valid text continues with, before the rest of it has come (or when it is thrown away unread):
// overlong forms, surrogates and values past U+10FFFF included.
#pragma once

#include <string_view>

namespace ww::realtime {

class Utf8Stream {
 public:
  // False once the text so far cannot be the start of valid UTF-8; it stays false until Reset.
  bool Feed(std::string_view piece);
  // Whether the text so far ends where a character ends.
  bool complete() const { return valid_ && needed_ == 0; }
  void Reset() { *this = Utf8Stream(); }

 private:
  bool Start(unsigned char byte);

  bool valid_ = true;
  int needed_ = 0;  // continuation bytes still due
  // The range the next continuation byte must lie in: narrower after some first bytes.
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
};

}  // namespace ww::realtime
