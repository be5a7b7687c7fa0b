// Facts about the table: who is alive and who belongs to a team.
#include "rules/game_state.h"

#include <algorithm>

namespace ww::rules {

// The sudden death and the summary can be reached from a night or a day phase, so the phase alone
// cannot answer for them; they return the value MoveTo stored in endgameByDay. The default branch
// makes Setup and the other phases count as day.
bool GameState::day() const {
  switch (phase) {
    case Phase::Night:
    case Phase::NightReport:
      return false;
    case Phase::SuddenDeath:
    case Phase::Summary:
      return endgameByDay;
    default:
      return true;
  }
}

bool GameState::killPlayers() const {
  return phase == Phase::DayVote || phase == Phase::Accusation || phase == Phase::VoteSummary;
}

bool MoveTo(GameState& game, Phase to) {
  if (!CanMove(game.phase, to)) {
    game.refusedMove = {game.phase, to};
    return false;
  }
  const auto endgame = [](Phase phase) { return phase == Phase::SuddenDeath || phase == Phase::Summary; };
  // This must run before the phase changes, because day() reads the current phase. Coming from
  // NightReport it stores false, and the later step from SuddenDeath to Summary skips the line, so
  // the summary keeps false too.
  if (endgame(to) && !endgame(game.phase)) game.endgameByDay = game.day();
  if (to != Phase::Night) game.nightGuessBool = game.markForKill = game.funnySwap = false;
  if (to != Phase::SuddenDeath) game.handshake = game.panic = false;
  game.phase = to;
  return true;
}

int LivingPlayers(const GameState& game) {
  return static_cast<int>(std::count_if(game.nightOrder.begin(), game.nightOrder.end(),
                                        [&](PlayerIndex player) { return game.at(player).alive; }));
}

std::vector<PlayerIndex> TeamMembers(const GameState& game, int team) {
  // The dead are included, so a caller that acts on the living must test alive itself, as
  // ReportTeam does.
  std::vector<PlayerIndex> members;
  for (PlayerIndex player : game.nightOrder) {
    if (game.at(player).cultNumber == team) members.push_back(player);
  }
  return members;
}

bool CultAlive(const GameState& game, int team) {
  return std::any_of(game.nightOrder.begin(), game.nightOrder.end(), [&](PlayerIndex player) {
    return game.at(player).cultNumber == team && game.at(player).alive;
  });
}

}  // namespace ww::rules
