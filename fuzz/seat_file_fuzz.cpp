// Feeds arbitrary bytes to the seat-file reader; the names it keeps must survive a write and a
// read. Control characters are left out of that check: XML text does not carry them as they are
// (a carriage return reads back as a line feed), and no player name holds one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "table/seat_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = ww::table::ReadSeatFile(std::string_view(reinterpret_cast<const char*>(data), size));
  const bool plain =
      std::none_of(file.entries.begin(), file.entries.end(), [](const ww::table::SeatEntry& entry) {
        return std::any_of(entry.name.begin(), entry.name.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x20; });
      });
  if (plain && ww::table::ReadSeatFile(ww::table::WriteSeatFile(file.entries)).entries != file.entries)
    std::abort();
  return 0;
}
