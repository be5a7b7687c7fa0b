// The library's slot keys and the number of slots, bounded by what the store holds.
#include "roster/library_keys.h"

#include <algorithm>

namespace ww::roster {

std::string NameKey(int slot) { return "player" + std::to_string(slot) + "Name"; }

std::string PictureKey(int slot) { return "player" + std::to_string(slot) + "Picture"; }

int HighestStoredSlot(const services::Prefs& prefs) {
  for (int slot = kMaximumLibrarySlots; slot >= 1; --slot) {
    if (prefs.HasKey(NameKey(slot)) || prefs.HasKey(PictureKey(slot))) return slot;
  }
  return 0;
}

int LibrarySlots(const services::Prefs& prefs) {
  const int highest = HighestStoredSlot(prefs);
  return std::clamp(prefs.GetInt(kTotalPlayersKey, highest), 0, highest);
}

}  // namespace ww::roster
