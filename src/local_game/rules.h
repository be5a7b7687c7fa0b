// The local game's rules that need no screen: table sizes, the night order, word draws and the
// WILD team colours.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/random.h"
#include "platform/ui/geometry.h"

namespace ww::local_game {

inline constexpr int kSeats = 16;
inline constexpr int kMaximumTeams = 6;

// A number of WILD teams the options allow (1 to 6); anything else plays with one team.
int ValidTeams(int teams);
// Two players per WILD team and at least two SANE ones.
int MinimumPlayers(int teams);

// Positions in the seating order, going round the table by seat from the first seated player:
// seatPositions[i] is the seat position (0 to 15) of the i-th seated player.
std::vector<std::size_t> NightOrder(const std::vector<int>& seatPositions);

// Draws one word as the rules do (a uniform index, the entry removed), and returns it upper-cased.
// Entries that hold no letters or digits, or repeat a word already drawn in this game (in upper
// case), are removed and drawn past, so a game never deals the same word twice. Empty when the
// list runs out.
std::optional<std::string> DrawWord(std::vector<std::string>& words, core::Random& random,
                                    std::vector<std::string>& drawn);
// How many different words (upper-cased, blank entries left out) the list can deal.
std::size_t DistinctWords(const std::vector<std::string>& words);

// The colour of a WILD role word and of its team label, for teams 1 to 6.
ui::Color TeamWordColour(int team);
ui::Color TeamLabelColour(int team);
// The held string naming a team's colour ("redString" …).
std::string_view TeamColourString(int team);
// The name of a WILD team's colour in the colour tags of labels ("red", ...), for teams 1 to 6.
std::string_view TeamTagColour(int team);

}  // namespace ww::local_game
