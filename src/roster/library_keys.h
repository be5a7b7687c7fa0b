// The player library's keys in the preferences store, and how many slots a reader goes through.
#pragma once

#include <string>

#include "platform/services/prefs.h"

namespace ww::roster {

inline constexpr const char* kTotalPlayersKey = "totalPlayers";
// No reader goes past this slot, whatever "totalPlayers" says.
inline constexpr int kMaximumLibrarySlots = 1000;

std::string NameKey(int slot);     // "player" + slot + "Name", slots from 1
std::string PictureKey(int slot);  // "player" + slot + "Picture"

// The highest slot up to kMaximumLibrarySlots with a name or a picture stored; 0 when there is none.
int HighestStoredSlot(const services::Prefs& prefs);

// The slots a reader goes through: "totalPlayers", or the highest stored slot when it is missing,
// but never past the highest stored slot. A damaged or edited store may hold any number there, and
// a reader that took it as it stands would allocate without bound.
int LibrarySlots(const services::Prefs& prefs);

}  // namespace ww::roster
