// The funniest player, the night's kills under the powers, the victim line and the morning's way on.
#include "local_game/night_rules.h"

#include <algorithm>
#include <array>

namespace ww::local_game {
namespace {

bool SuddenDeathSize(int living) { return living == 2 || living == 3; }

}  // namespace

Player* FunniestPlayer(const std::vector<Player*>& nightOrder, core::Random& random) {
  int most = 0;
  for (const Player* player : nightOrder) most = std::max(most, player->timesGuessed);
  if (most == 0) return nullptr;
  std::vector<Player*> tied;
  for (Player* player : nightOrder) {
    if (player->timesGuessed == most) tied.push_back(player);
  }
  if (tied.size() == 1) return tied.front();
  return tied[static_cast<std::size_t>(random.Index(static_cast<int>(tied.size())))];
}

std::vector<Player*> NightKills::TeamVictims(const std::vector<Player*>& members) const {
  std::vector<Player*> victims;
  for (const Player* member : members) {
    Player* victim = member->playerMarkedForKill;
    if (victim && power_ == FunniestPower::FunnySwap && victim == funniest_) victim = SwappedVictim(*victim);
    if (victim) victims.push_back(victim);
  }
  return victims;
}

// The first shock meant for a SANE funniest player goes to his swap partner; the same night's
// second choice of him is then dropped. A partner who was never chosen, or who is dead by now,
// cannot take the shock, so the chosen victim stays and the protection is not used up.
Player* NightKills::SwappedVictim(Player& victim) const {
  if (!victim.goodOrientation) return &victim;
  if (victim.funniestPlayerPowerUsed == 0) {
    Player* partner = victim.funnySwappingPlayer;
    if (!partner || !partner->alive) return &victim;
    victim.funniestPlayerPowerUsed = 1;
    victim.skippedNightKill = true;
    return partner;
  }
  if (victim.skippedNightKill) {
    victim.skippedNightKill = false;
    return nullptr;
  }
  return &victim;
}

Player* NightKills::Choose(const std::vector<Player*>& victims) const {
  if (victims.empty()) return nullptr;
  if (victims.size() == 1) return victims.front();
  if (power_ == FunniestPower::NightChance && victims.size() == 2) {
    if (victims[0] == victims[1]) return victims[0];
    for (std::size_t spared = 0; spared < 2; ++spared) {
      if (!UnprotectedFunniest(victims[spared])) continue;
      victims[spared]->funniestPlayerPowerUsed = 1;
      return victims[1 - spared];
    }
  }
  return victims[static_cast<std::size_t>(random_.Index(static_cast<int>(victims.size())))];
}

bool NightKills::UnprotectedFunniest(const Player* player) const {
  return player == funniest_ && player->goodOrientation && player->funniestPlayerPowerUsed == 0;
}

std::string VictimLine(const std::vector<std::string>& names, std::string_view suffix, core::Random& random) {
  std::vector<std::string> left = names;
  std::vector<std::string> drawn;
  while (!left.empty()) {
    const auto index = static_cast<std::size_t>(random.Index(static_cast<int>(left.size())));
    std::string name = std::move(left[index]);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(index));
    if (std::find(drawn.begin(), drawn.end(), name) == drawn.end()) drawn.push_back(std::move(name));
  }
  if (drawn.empty()) return {};
  std::string line;
  for (const std::string& name : drawn) line += (line.empty() ? "" : ", ") + name;
  return line + std::string(suffix);
}

TeamNight TeamNightOutcome(float value, int dayNum) {
  if (Recognised(value)) return TeamNight::Successful;
  if (dayNum <= 1) return value > 0 ? TeamNight::HalfOneMoreChance : TeamNight::OneMoreChance;
  return dayNum == 2 ? TeamNight::Out : TeamNight::Nothing;
}

Morning NextMorning(const MorningFacts& facts) {
  if (facts.living <= 1) return Morning::LastPlayerDecides;
  const bool fewLeft = SuddenDeathSize(facts.living);
  if (facts.everyLivingTeamRecognised) return fewLeft ? Morning::SuddenDeath : Morning::DayVote;
  if (!fewLeft) return Morning::DayWithWords;
  // A table of five that loses two players on the first day would otherwise play its sudden
  // death before the WILD have had a second night to find each other.
  if (facts.tablePlayers == 5 && facts.dayNum <= 1) return Morning::DayWithWordsNoKills;
  return Morning::SuddenDeath;
}

std::string_view TeamTagColour(int team) {
  static constexpr std::array<std::string_view, 6> kTags = {"red",    "yellow", "blue",
                                                            "orange", "cyan",   "pink"};
  return kTags[static_cast<std::size_t>(std::clamp(team, 1, 6) - 1)];
}

}  // namespace ww::local_game
