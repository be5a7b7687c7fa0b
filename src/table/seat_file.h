// The seat file "playerPositions.xml": who sat on which seat in the last game, so that the next
// visit to the setup screen seats the same players again.
//   <players><player seat="9">ANA</player>…</players>
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ww::table {

struct SeatEntry {
  std::string name;  // upper case, as on the name card
  int seat = 0;      // 1 to 16
  bool operator==(const SeatEntry&) const = default;
};

struct SeatFile {
  std::vector<SeatEntry> entries;
  // What was left out and why, for the one line the reader logs.
  std::vector<std::string> problems;
};

inline constexpr const char* kSeatFileName = "playerPositions.xml";

// Entries in file order; one with no name or a seat outside 1 to 16 is left out. A text that is
// not an XML document with the root "players" gives no entries.
SeatFile ReadSeatFile(std::string_view text);
std::string WriteSeatFile(const std::vector<SeatEntry>& entries);

// The one log line of what a reading left out, bounded whatever the file held: the first problems,
// each cut short, then how many more there were.
std::string SeatFileProblemsLine(const std::vector<std::string>& problems);

}  // namespace ww::table
