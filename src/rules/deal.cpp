// Table sizes, the night order, the word draws and the deal of the roles.
#include "rules/deal.h"

#include <algorithm>
#include <unordered_set>

namespace ww::rules {

int ValidTeams(int teams) { return teams >= 1 && teams <= kMaximumTeams ? teams : 1; }

// Six teams need 14 players, which still fit the 16 seats.
int MinimumPlayers(int teams) { return 2 * ValidTeams(teams) + 2; }

std::vector<std::size_t> NightOrder(const std::vector<int>& seatPositions) {
  std::vector<std::size_t> order;
  if (seatPositions.empty()) return order;
  // The first seated player leads without a search, and the loop visits the other seats once,
  // wrapping past the last. Seats {14, 3, 15} give the order 0, 2, 1: seat 15 comes one step after
  // 14, and seat 3 five steps after. The results are places in seatPositions, not seat numbers.
  order.push_back(0);
  const int first = seatPositions.front();
  for (int step = 1; step < kSeats; ++step) {
    const int seat = (first + step) % kSeats;
    for (std::size_t i = 0; i < seatPositions.size(); ++i) {
      if (seatPositions[i] == seat) order.push_back(i);
    }
  }
  return order;
}

std::optional<std::string> DrawWord(std::vector<std::string>& words, core::Random& random,
                                    std::vector<std::string>& drawn) {
  while (!words.empty()) {
    const auto index = static_cast<std::size_t>(random.Index(static_cast<int>(words.size())));
    std::string word = std::move(words[index]);
    // Erased before the word is tested, so each pass shortens the list and the loop ends even when
    // no entry can be used.
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(index));
    if (word.empty() || std::find(drawn.begin(), drawn.end(), word) != drawn.end()) continue;
    drawn.push_back(word);
    return word;
  }
  return std::nullopt;
}

// Counts by the same rule as DrawWord deals: "A", "", "A", "B" make 2.
std::size_t DistinctWords(const std::vector<std::string>& words) {
  std::unordered_set<std::string> distinct;
  for (const std::string& word : words) {
    if (!word.empty()) distinct.insert(word);
  }
  return distinct.size();
}

bool SetSecretWords(GameState& game, core::Random& random) {
  // Cleared only here. DrawCommonWords adds to the same list, which keeps the common words
  // different from the secret ones.
  game.drawnWords.clear();
  for (int team = 1; team <= game.options.numberOfCults; ++team) {
    auto word = DrawWord(game.words, random, game.drawnWords);
    if (!word) return false;
    game.secretWords.push_back(*word);
    game.cultistsGuesses.push_back(0);
    game.badOrientations.push_back(*word);
    game.badOrientations.push_back(*word);
  }
  return true;
}

void DealRoles(GameState& game, core::Random& random) {
  const int seated = static_cast<int>(game.players.size());
  game.playerNums.clear();
  game.badPlayers.clear();
  for (int p = 0; p < seated; ++p) game.playerNums.push_back(p);
  // Each secret word lies twice in the bag, so the WILD players pair up at random, two per word.
  const std::size_t wild = std::min(game.badOrientations.size(), game.players.size());
  for (std::size_t i = 0; i < wild; ++i) {
    const int j = random.Index(static_cast<int>(game.playerNums.size()));
    game.badPlayers.push_back(game.playerNums[static_cast<std::size_t>(j)]);
    // Taking the drawn player out keeps him from being drawn twice; those left in playerNums at
    // the end are the SANE players.
    game.playerNums.erase(game.playerNums.begin() + j);
  }
  for (int p = 0; p < seated; ++p) {
    PlayerState& player = game.at(p);
    if (std::find(game.badPlayers.begin(), game.badPlayers.end(), p) == game.badPlayers.end()) {
      player.goodOrientation = true;
      player.orientation = game.goodOrientations.front();
      continue;
    }
    const int r = random.Index(static_cast<int>(game.badOrientations.size()));
    player.goodOrientation = false;
    player.orientation = game.badOrientations[static_cast<std::size_t>(r)];
    const auto team = std::find(game.secretWords.begin(), game.secretWords.end(), player.orientation);
    // The word's place in secretWords gives the team: with "OAK" and "ELM", a player holding "ELM"
    // is at place 1 and joins team 2. This needs the words to differ, as DrawWord ensures.
    player.cultNumber = static_cast<int>(team - game.secretWords.begin()) + 1;
    // One copy leaves the bag and the other stays for the partner, so no word goes to a third
    // player.
    game.badOrientations.erase(game.badOrientations.begin() + r);
  }
}

void BuildNightOrder(GameState& game, const std::vector<int>& seatPositions) {
  game.nightOrder.clear();
  for (std::size_t index : NightOrder(seatPositions))
    game.nightOrder.push_back(static_cast<PlayerIndex>(index));
}

void NumberTeamMembers(GameState& game) {
  for (int team = 1; team <= game.options.numberOfCults; ++team) {
    int place = 0;
    for (PlayerIndex player : game.nightOrder) {
      if (game.at(player).cultNumber == team) game.at(player).playerNumInCult = ++place;
    }
  }
}

bool StartGame(GameState& game, core::Random& random, const std::vector<int>& seatPositions) {
  MoveTo(game, Phase::CommonWord);
  // A failed draw does not stop the deal: if only one of two words was found, the bag holds two
  // entries and two WILD players are dealt. The caller learns of it from the result alone.
  const bool drawn = SetSecretWords(game, random);
  game.playerTurn = 0;
  DealRoles(game, random);
  BuildNightOrder(game, seatPositions);
  return drawn;
}

std::optional<std::vector<std::string>> DrawCommonWords(GameState& game, core::Random& random) {
  // A difficulty above 2 still draws two words, and 0 or less draws none.
  const int count = std::min(game.options.difficulty, 2);
  if (count <= 0) return std::nullopt;
  std::vector<std::string> drawn;
  for (int i = 0; i < count; ++i) {
    auto word = DrawWord(game.words, random, game.drawnWords);
    // A word drawn before the list ran out stays removed from it and remains in drawnWords.
    if (!word) return std::nullopt;
    drawn.push_back(*word);
  }
  if (count == 2) {
    game.firstCommonWord = drawn[0];
    game.secondCommonWord = drawn[1];
  }
  return drawn;
}

}  // namespace ww::rules
