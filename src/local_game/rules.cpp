// Table sizes, the night order, word draws and team colours.
#include "local_game/rules.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "platform/codec/utf8.h"

namespace ww::local_game {
namespace {

// Dividing by a float keeps the fraction: 126 becomes about 0.49, where integer division would
// give 0.
ui::Color Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

// Position is the team number less one, in the same order as the colours and tags below; a change
// to one list must be made in all three.
constexpr std::array<std::string_view, kMaximumTeams> kColourStrings = {
    "redString", "yellowString", "blueString", "orangeString", "cyanString", "pinkString"};

bool HasWordCharacter(std::string_view entry) {
  for (char32_t c : codec::Decode(entry)) {
    if (codec::IsLetter(c) || codec::IsDigit(c)) return true;
  }
  return false;
}

// Clamping keeps the array lookups in range: team 0 reads the first entry and team 9 the last.
std::size_t TeamIndex(int team) { return static_cast<std::size_t>(std::clamp(team, 1, kMaximumTeams) - 1); }

}  // namespace

int ValidTeams(int teams) { return teams >= 1 && teams <= kMaximumTeams ? teams : 1; }

// One team needs 4 players and six need 14; an invalid 7 counts as one team, so it gives 4.
int MinimumPlayers(int teams) { return 2 * ValidTeams(teams) + 2; }

// Seats {5, 2, 14} give {0, 2, 1}: from seat 5 the walk meets 14, wraps past 15 to 0, then reaches
// 2. Positions must be distinct and within 0 to 15 for everyone to get a place.
std::vector<std::size_t> NightOrder(const std::vector<int>& seatPositions) {
  std::vector<std::size_t> order;
  if (seatPositions.empty()) return order;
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
    std::string word = codec::ToUpper(words[index]);
    // Erased before the check, so a rejected entry is gone too and the loop is sure to end.
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(index));
    if (!HasWordCharacter(word) || std::find(drawn.begin(), drawn.end(), word) != drawn.end()) continue;
    drawn.push_back(word);
    return word;
  }
  return std::nullopt;
}

// Filters and upper-cases as DrawWord does, so "Cat", "CAT" and "--" count as one word. Words
// already drawn are not taken into account.
std::size_t DistinctWords(const std::vector<std::string>& words) {
  std::unordered_set<std::string> distinct;
  for (const std::string& entry : words) {
    if (HasWordCharacter(entry)) distinct.insert(codec::ToUpper(entry));
  }
  return distinct.size();
}

ui::Color TeamWordColour(int team) {
  static const std::array<ui::Color, kMaximumTeams> colours = {Rgb(255, 0, 0),   Rgb(255, 255, 0),
                                                               Rgb(11, 99, 255), Rgb(255, 126, 11),
                                                               Rgb(0, 255, 255), Rgb(255, 11, 169)};
  return colours[TeamIndex(team)];
}

// Only team 2's label differs from its word, in a slightly deeper yellow.
ui::Color TeamLabelColour(int team) { return team == 2 ? Rgb(255, 235, 4) : TeamWordColour(team); }

std::string_view TeamColourString(int team) { return kColourStrings[TeamIndex(team)]; }

std::string_view TeamTagColour(int team) {
  static constexpr std::array<std::string_view, kMaximumTeams> kTags = {"red",    "yellow", "blue",
                                                                        "orange", "cyan",   "pink"};
  return kTags[TeamIndex(team)];
}

}  // namespace ww::local_game
