// Feeds arbitrary bytes to the saved-game slot reader; a slot it accepts must survive a write and
// a read unchanged. Control characters other than line breaks and tabs are left out of that check:
// XML text does not carry them as they are (a carriage return reads back as a line feed), and no
// game writes one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "roster/save_slot.h"

namespace {

bool Plain(const std::string& text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t'; });
}

bool Plain(const std::vector<std::string>& texts) {
  return std::all_of(texts.begin(), texts.end(), [](const std::string& text) { return Plain(text); });
}

bool Plain(const ww::roster::Slot& slot) {
  const auto& c = slot.gameplayManager;
  return Plain(c.playersToKillFrom) && Plain(c.ui) &&
         std::all_of(slot.players.begin(), slot.players.end(), [](const ww::roster::SlotPlayer& p) {
           return Plain(p.playerName) && Plain(p.orientation) && Plain(p.playerMarkedForKill) &&
                  Plain(p.partnerGuesses) && Plain(p.cultGuesses) && Plain(p.ui);
         });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto read = ww::roster::ReadSlot(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read.slot || !Plain(*read.slot)) return 0;
  const auto again = ww::roster::ReadSlot(ww::roster::WriteSlot(*read.slot));
  if (!again.slot || !(*again.slot == *read.slot)) std::abort();
  return 0;
}
