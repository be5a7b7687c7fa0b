// The one rule by which a player's name becomes the name of a file in the persistent data folder:
// photos, death sounds, and every reader of names from the seat file or a saved game.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ww::roster {

// Longest file stem the rule makes, in bytes. With ".jpg" and the atomic writer's temporary
// suffix added this stays under the 143 bytes of the tightest file systems (eCryptfs), far under
// the usual 255.
inline constexpr std::size_t kMaxFileStemBytes = 120;

// A file stem that can only name a file directly inside the data folder, and different names
// give different stems. Ordinary names stay as typed ("Ana" is "Ana"). Otherwise a byte is
// written as "%" and two upper-case hex digits when it is a control character, a path separator
// or a character other systems refuse in file names (< > : " | ? *), "%" or "~" itself, invalid
// UTF-8, a leading "." (so "." and ".." never appear), or a trailing "." or space; the first
// letter of a reserved device name (con, nul.txt, COM1 …) is written the same way. A stem that
// would pass kMaxFileStemBytes is cut at a whole character and ends in "~" and eight hex digits of
// the name's digest. The empty name has the stem "%", which no other name has.
std::string PlayerFileStem(std::string_view name);

// name + ".jpg": the photo, case kept.
std::string PhotoFileName(std::string_view name);
// lower-cased name + ".wav": the death sound, shared by names that differ only in case.
std::string SoundFileName(std::string_view name);

}  // namespace ww::roster
