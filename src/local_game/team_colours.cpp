// The WILD teams' colours and their names.
#include "local_game/team_colours.h"

#include <algorithm>
#include <array>

#include "rules/game_state.h"

namespace ww::local_game {
namespace {

using rules::kMaximumTeams;

// Looks up a WILD team's colours and colour names from tables that all run in team order, starting
// with team 1. Every table is read through TeamIndex, so a number out of range takes the nearest
// team's entry. Colours are written as 0 to 255 and scaled here to 0 to 1, fully opaque.
ui::Color Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

constexpr std::array<std::string_view, kMaximumTeams> kColourStrings = {
    "redString", "yellowString", "blueString", "orangeString", "cyanString", "pinkString"};

// Team 4 gives index 3; team 0 is raised to 1 first, as 0 - 1 would become a huge std::size_t.
std::size_t TeamIndex(int team) { return static_cast<std::size_t>(std::clamp(team, 1, kMaximumTeams) - 1); }

}  // namespace

ui::Color TeamWordColour(int team) {
  static const std::array<ui::Color, kMaximumTeams> colours = {Rgb(255, 0, 0),   Rgb(255, 255, 0),
                                                               Rgb(11, 99, 255), Rgb(255, 126, 11),
                                                               Rgb(0, 255, 255), Rgb(255, 11, 169)};
  return colours[TeamIndex(team)];
}

// Only team 2 differs from its word colour.
ui::Color TeamLabelColour(int team) { return team == 2 ? Rgb(255, 235, 4) : TeamWordColour(team); }

std::string_view TeamColourString(int team) { return kColourStrings[TeamIndex(team)]; }

std::string_view TeamTagColour(int team) {
  static constexpr std::array<std::string_view, kMaximumTeams> kTags = {"red",    "yellow", "blue",
                                                                        "orange", "cyan",   "pink"};
  return kTags[TeamIndex(team)];
}

}  // namespace ww::local_game
