// Where the morning leads, and the start of a later day.
#include "rules/morning.h"

#include "rules/deal.h"
#include "rules/night.h"
#include "rules/recognition.h"
#include "rules/wins.h"

namespace ww::rules {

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

void AdvanceDay(GameState& game) {
  ++game.dayNum;
  if (game.dayNum <= 2) return;
  for (PlayerIndex player : game.nightOrder) {
    if (!game.at(player).alive) game.at(player).skipPlayer = true;
  }
}

namespace {

// A later day opens on its words (the morning) or on its vote, with new common words when each day
// has its own.
void StartDay(GameState& game, Phase phase, MorningOutcome& morning, core::Random& random) {
  AdvanceDay(game);
  game.playerTurn = 0;
  MoveTo(game, phase);
  if (!game.options.sameCommonWord) morning.commonWords = DrawCommonWords(game, random);
  game.failedAccusations = 0;
}

void Rescue(GameState& game, MorningOutcome& morning) {
  if (!RescuesFunniestPlayer(game)) return;
  PlayerState& rescued = game.at(game.funniestPlayer);
  rescued.alive = true;
  rescued.funniestPlayerPowerUsed = 1;
  morning.rescued = true;
}

}  // namespace

MorningOutcome ApplyMorning(GameState& game, core::Random& random) {
  MorningOutcome morning;
  if (game.gameEnded) {
    EndGame(game, Result::SaneWins, kNobody, random);
    return morning;
  }
  Rescue(game, morning);
  if (AllWildsShocked(game)) {
    EndGame(game, Result::SaneWins, kNobody, random);
    return morning;
  }
  morning.recognised = AllCultistsIdentified(game);
  morning.next = NextMorning(
      {morning.recognised, LivingPlayers(game), static_cast<int>(game.nightOrder.size()), game.dayNum});
  switch (*morning.next) {
    case Morning::LastPlayerDecides: {
      const auto [result, member] = LastPlayerSide(game);
      EndGame(game, result, member, random);
      break;
    }
    case Morning::DayWithWordsNoKills:
      game.cantKill = true;
      StartDay(game, Phase::Morning, morning, random);
      break;
    case Morning::DayWithWords:
      StartDay(game, Phase::Morning, morning, random);
      break;
    case Morning::SuddenDeath:
      morning.begun = BeginSuddenDeath(game, random);
      break;
    case Morning::DayVote:
      StartDay(game, Phase::DayVote, morning, random);
      break;
  }
  return morning;
}

}  // namespace ww::rules
