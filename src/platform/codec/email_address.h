// The one pattern e-mail addresses are checked against, by the account screens and by the content
// server alike, so that an address one accepts the other never refuses.
#pragma once

#include <string_view>

namespace ww::codec {

// Whether the whole address matches: dot-separated word characters (letters and digits of any
// script, "_" and "-") or a single ASCII letter before the "@"; after it a dotted IPv4 address with
// parts from 0 to 255, or labels that begin with an ASCII letter, are at least two characters long
// and end in a top-level name of 2 to 4 ASCII letters. Safe to call from several threads.
bool MatchesEmailPattern(std::string_view address);

}  // namespace ww::codec
