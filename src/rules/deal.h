// The start of a game: table sizes, the night order round the table, the word draws, the secret
// words, the roles and the common words.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "rules/game_state.h"

namespace ww::rules {

// A number of WILD teams the options allow (1 to 6); anything else plays with one team.
int ValidTeams(int teams);
// Two players per WILD team and at least two SANE ones.
int MinimumPlayers(int teams);

// Positions in the seating order, going round the table by seat from the first seated player:
// seatPositions[i] is the seat position (0 to 15) of the i-th seated player.
std::vector<std::size_t> NightOrder(const std::vector<int>& seatPositions);

// Draws one word as the rules do (a uniform index, the entry removed) from a list whose entries
// are upper-cased, and empty where they hold no word. Empty entries and words already drawn in
// this game are removed and drawn past, so a game never deals the same word twice. Nothing when
// the list runs out.
std::optional<std::string> DrawWord(std::vector<std::string>& words, core::Random& random,
                                    std::vector<std::string>& drawn);
// How many different words the list can deal.
std::size_t DistinctWords(const std::vector<std::string>& words);

// One secret word per team into secretWords, twice into the bag of WILD role words, and a
// recognition value of 0 per team; false when the word list ran out on the way.
bool SetSecretWords(GameState& game, core::Random& random);
// The WILD players drawn by their places in the seating, then paired at random through the bag.
void DealRoles(GameState& game, core::Random& random);
void BuildNightOrder(GameState& game, const std::vector<int>& seatPositions);
// Each team's two members are 1 and 2 in night order.
void NumberTeamMembers(GameState& game);
// The start button: the common-word choice opens on a game with its secret words, its roles and
// its night order; false when the word list ran out on the secret words.
bool StartGame(GameState& game, core::Random& random, const std::vector<int>& seatPositions);
// The difficulty's common words, new; with two they become firstCommonWord and secondCommonWord.
// Nothing when none are drawn or the list ran out, and the common words stay as they were.
std::optional<std::vector<std::string>> DrawCommonWords(GameState& game, core::Random& random);

}  // namespace ww::rules
