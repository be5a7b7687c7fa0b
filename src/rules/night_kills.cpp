// The funniest player, the night's kills under the powers and the victim line.
#include "rules/night_kills.h"

#include <algorithm>

#include "rules/recognition.h"

namespace ww::rules {

// The counts are not reset here, so picks from earlier nights still weigh in. With counts 2, 0 and
// 2 the highest is 2 and the first and third players are tied; random is used only for such a tie.
PlayerIndex FunniestPlayer(const GameState& game, core::Random& random) {
  int most = 0;
  for (PlayerIndex player : game.nightOrder) most = std::max(most, game.at(player).timesGuessed);
  if (most == 0) return kNobody;
  std::vector<PlayerIndex> tied;
  for (PlayerIndex player : game.nightOrder) {
    if (game.at(player).timesGuessed == most) tied.push_back(player);
  }
  if (tied.size() == 1) return tied.front();
  return tied[static_cast<std::size_t>(random.Index(static_cast<int>(tied.size())))];
}

// Although const, this can change the players through game_, since SwappedVictim spends the
// protection. Call it once per team and night. Two members choosing the same victim leave him in
// the list twice.
std::vector<PlayerIndex> NightKills::TeamVictims(const std::vector<PlayerIndex>& members) const {
  std::vector<PlayerIndex> victims;
  for (PlayerIndex member : members) {
    PlayerIndex victim = game_.at(member).playerMarkedForKill;
    if (victim != kNobody && game_.options.power() == FunniestPower::FunnySwap && victim == funniest_)
      victim = SwappedVictim(victim);
    if (victim != kNobody) victims.push_back(victim);
  }
  return victims;
}

// The first shock meant for a SANE funniest player goes to his swap partner; the same night's
// second choice of him is then dropped. A partner who was never chosen, or who is dead by now,
// cannot take the shock, so the chosen victim stays and the protection is not used up.
PlayerIndex NightKills::SwappedVictim(PlayerIndex victim) const {
  PlayerState& funniest = game_.at(victim);
  if (!funniest.goodOrientation) return victim;
  // Say both partners choose the funniest player and his living swap partner is P. The first
  // choice becomes P and sets both fields; the second finds skippedNightKill, clears it and
  // returns kNobody, so the team's list holds only P.
  if (funniest.funniestPlayerPowerUsed == 0) {
    const PlayerIndex partner = funniest.funnySwappingPlayer;
    if (partner == kNobody || !game_.at(partner).alive) return victim;
    funniest.funniestPlayerPowerUsed = 1;
    funniest.skippedNightKill = true;
    return partner;
  }
  if (funniest.skippedNightKill) {
    funniest.skippedNightKill = false;
    return kNobody;
  }
  return victim;
}

// Under NightChance with victims {3, 5} and player 5 the unprotected funniest, 5 is spared, his
// power is marked used and 3 is returned. If both members chose him, the equality test returns him
// before any protection applies.
PlayerIndex NightKills::Choose(const std::vector<PlayerIndex>& victims) const {
  if (victims.empty()) return kNobody;
  if (victims.size() == 1) return victims.front();
  if (game_.options.power() == FunniestPower::NightChance && victims.size() == 2) {
    if (victims[0] == victims[1]) return victims[0];
    for (std::size_t spared = 0; spared < 2; ++spared) {
      if (!UnprotectedFunniest(victims[spared])) continue;
      game_.at(victims[spared]).funniestPlayerPowerUsed = 1;
      return victims[1 - spared];
    }
  }
  // The draw is over entries, not distinct players, so a victim named by two members holds two
  // places in it.
  return victims[static_cast<std::size_t>(random_.Index(static_cast<int>(victims.size())))];
}

bool NightKills::UnprotectedFunniest(PlayerIndex player) const {
  return player == funniest_ && game_.at(player).goodOrientation &&
         game_.at(player).funniestPlayerPowerUsed == 0;
}

namespace {

void KillAtNight(GameState& game, PlayerIndex victim) {
  // Two teams can shock the same player; he is one victim of the night.
  auto& killed = game.playersKilledByCultists;
  if (std::find(killed.begin(), killed.end(), victim) == killed.end()) killed.push_back(victim);
  game.at(victim).alive = false;
  // The flag only records the event; RescuesFunniestPlayer decides the rescue from the kill list
  // and funniestPlayerPowerUsed.
  if (game.options.power() == FunniestPower::ExtraIQ && victim == game.funniestPlayer)
    game.at(victim).extraIQ = true;
}

}  // namespace

void KillPlayerByCultists(GameState& game, core::Random& random) {
  game.playersKilledByCultists.clear();
  game.funniestPlayer = FunniestPlayer(game, random);
  const NightKills kills(game, game.funniestPlayer, random);
  for (int team = 1; team <= static_cast<int>(game.cultistsGuesses.size()); ++team) {
    // Kills take effect at once and teams act in number order. If team 1 shocks the last living
    // member of team 2, team 2 fails CultAlive and shocks nobody.
    if (!Recognised(game.cultistsGuesses[static_cast<std::size_t>(team - 1)]) || !CultAlive(game, team))
      continue;
    game.playersToKillFrom = kills.TeamVictims(TeamMembers(game, team));
    if (const PlayerIndex victim = kills.Choose(game.playersToKillFrom); victim != kNobody)
      KillAtNight(game, victim);
  }
  // The choices may be cleared only after the loop, because TeamVictims reads playerMarkedForKill
  // for each team, including from members shocked earlier in the same loop.
  for (PlayerState& player : game.players) {
    player.marked = false;
    player.marked2 = false;
    player.playerMarkedForKill = kNobody;
  }
}

// Names are taken out of a copy one at a time until none are left, and a name already drawn is
// discarded. From A, B, A the line holds A and B once each, in the order first drawn.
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

}  // namespace ww::rules
