// The turns and the night's choices.
#include "rules/night.h"

#include <algorithm>
#include <utility>

#include "rules/night_kills.h"

namespace ww::rules {

// playerTurn is an index into nightOrder, not a PlayerIndex, and each round of turns counts it up
// from 0. The round is over once it reaches the size of nightOrder, when NightPlayer returns
// kNobody.
void ConfirmCommonWords(GameState& game) {
  MoveTo(game, Phase::Meeting);
  game.playerTurn = 0;
}

void PassMeetingTurn(GameState& game) { ++game.playerTurn; }

void EndRoleMeeting(GameState& game) { MoveTo(game, Phase::Morning); }

// Besides finding the player, this changes the game: it closes a victim choice left open by the
// turn before and moves playerTurn past players with skipPlayer. The size test comes first in the
// loop, so at() is not reached with kNobody at the end of the round.
PlayerIndex TurnPlayer(GameState& game) {
  game.markForKill = false;
  const int players = static_cast<int>(game.nightOrder.size());
  while (game.playerTurn < players && game.at(NightPlayer(game)).skipPlayer) ++game.playerTurn;
  return NightPlayer(game);
}

PlayerIndex NightPlayer(const GameState& game) {
  if (game.playerTurn < 0 || game.playerTurn >= static_cast<int>(game.nightOrder.size())) return kNobody;
  return game.nightOrder[static_cast<std::size_t>(game.playerTurn)];
}

// A night player must exist, since at() does not check its index and kNobody is -1. Call
// TurnPlayer or test NightPlayer first.
NightChoice OpenNightChoice(GameState& game) {
  const PlayerState& player = game.at(NightPlayer(game));
  game.nightGuessBool = true;
  // Old guess marks have to go before the new choice, because SubmitFunniestPick counts each
  // marked player and SubmitPartnerGuess takes the last one it finds.
  for (PlayerState& token : game.players) token.cultGuess = false;
  if (player.goodOrientation) return NightChoice::FunniestPick;
  if (!player.partnerGuessed) return NightChoice::PartnerGuess;
  // A WILD player whose partner is already found has nothing to guess, so the flag set above is
  // withdrawn and the turn goes to the victim choice, or to no choice under cantKill.
  game.nightGuessBool = false;
  game.markForKill = !game.cantKill;
  return game.cantKill ? NightChoice::NoKill : NightChoice::Victim;
}

// The order within a list matters: HeldFlag takes the last entry as the sign of the current pick,
// so marked3 must stay at the end of the victim list.
const std::vector<PickFlag>& PickFlags(Pick pick) {
  static const std::vector<PickFlag> guess{&PlayerState::cultGuess};
  static const std::vector<PickFlag> swap{&PlayerState::funnySwap};
  static const std::vector<PickFlag> victim{&PlayerState::markedForKill, &PlayerState::marked2,
                                            &PlayerState::marked3};
  return pick == Pick::Guess ? guess : pick == Pick::Swap ? swap : victim;
}

// The pick still open in a victim choice is the one with marked3: a victim that a partner
// confirmed earlier keeps his other marks.
PickFlag HeldFlag(Pick pick) { return PickFlags(pick).back(); }

bool MayPick(const GameState& game, Pick pick, PlayerIndex player) {
  return MayPick(game, pick, NightPlayer(game), player);
}

// A guess may name a dead player, while a swap partner and a victim must be alive. With
// cultistsCanKillThemselves on, a WILD player may choose himself or his partner; with it off, both
// are refused through the comparison of cultNumber.
bool MayPick(const GameState& game, Pick pick, PlayerIndex chooser, PlayerIndex player) {
  if (chooser == kNobody) return false;
  switch (pick) {
    case Pick::Guess:
      return player != chooser;
    case Pick::Swap:
      return player != chooser && game.at(player).alive;
    case Pick::Victim:
      if (!game.at(player).alive) return false;
      return game.options.cultistsCanKillThemselves ||
             (player != chooser && game.at(player).cultNumber != game.at(chooser).cultNumber);
  }
  return false;
}

void MarkPick(GameState& game, Pick pick, PlayerIndex player, bool marked) {
  for (PickFlag flag : PickFlags(pick)) game.at(player).*flag = marked;
}

namespace {

// The last player in night order carrying the mark.
PlayerIndex Marked(const GameState& game, PickFlag flag) {
  PlayerIndex marked = kNobody;
  for (PlayerIndex player : game.nightOrder) {
    if (game.at(player).*flag) marked = player;
  }
  return marked;
}

}  // namespace

// If two players are marked and one of them is WILD, both gain one in timesGuessed and the
// picker's cultsGuessed receives a 1. Under FunnySwap the turn does not pass here;
// PickFunnySwapPartner passes it after the second choice.
bool SubmitFunniestPick(GameState& game) {
  const PlayerIndex picker = NightPlayer(game);
  int wild = 0;
  for (PlayerIndex player : game.nightOrder) {
    PlayerState& picked = game.at(player);
    if (!picked.cultGuess) continue;
    ++picked.timesGuessed;
    game.at(picker).cultGuesses.push_back(player);
    if (!picked.goodOrientation) ++wild;
  }
  game.at(picker).cultsGuessed.push_back(wild);
  game.nightGuessBool = false;
  if (game.options.power() != FunniestPower::FunnySwap) {
    ++game.playerTurn;
    return false;
  }
  OpenSwapChoice(game);
  return true;
}

void OpenSwapChoice(GameState& game) {
  game.nightGuessBool = false;
  game.funnySwap = true;
  for (PlayerState& player : game.players) player.funnySwap = false;
}

void PickFunnySwapPartner(GameState& game) {
  // Without a marked partner this stores kNobody, which SwappedVictim later reads as having no one
  // to take the shock.
  if (const PlayerIndex chooser = NightPlayer(game); chooser != kNobody)
    game.at(chooser).funnySwappingPlayer = Marked(game, &PlayerState::funnySwap);
  game.funnySwap = false;
  ++game.playerTurn;
}

// The first test keeps a SANE player from ever counting as a partner, even where the orientation
// strings are equal.
bool IsPartnerOf(const GameState& game, PlayerIndex guessed, PlayerIndex guesser) {
  return !game.at(guessed).goodOrientation && game.at(guessed).orientation == game.at(guesser).orientation;
}

// This never advances playerTurn. A right guess leaves the turn with the same player so that he
// can go on to a victim; without a marked player the guess closes and correctGuess keeps its
// earlier value.
PartnerGuess SubmitPartnerGuess(GameState& game) {
  const PlayerIndex guesser = NightPlayer(game);
  PartnerGuess guess{Marked(game, &PlayerState::cultGuess), false};
  game.nightGuessBool = false;
  if (guess.guessed == kNobody) return guess;
  PlayerState& player = game.at(guesser);
  guess.right = IsPartnerOf(game, guess.guessed, guesser);
  game.correctGuess = guess.right;
  if (guess.right) {
    if (game.dayNum == 1) player.partnerGuessedInFirstRound = true;
    // A cultNumber of 0 gives -1, which becomes a huge unsigned value and fails the bounds test
    // below, so a player without a team changes no recognition value.
    const auto team = static_cast<std::size_t>(player.cultNumber - 1);
    if (team < game.cultistsGuesses.size())
      game.cultistsGuesses[team] = RecognitionAfterRightGuess(game.at(guess.guessed));
    player.partnerGuessed = true;
    game.markForKill = !game.cantKill;
  }
  player.partnerGuesses.push_back(guess.guessed);
  return guess;
}

void ConfirmVictim(GameState& game) {
  const PlayerIndex chooser = NightPlayer(game);
  for (PlayerIndex player : game.nightOrder) {
    PlayerState& victim = game.at(player);
    // A victim needs all three marks. One confirmed earlier by a partner still has markedForKill
    // and marked2 but has lost marked3, so he is not taken for this chooser's pick.
    if (game.cantKill || chooser == kNobody || !victim.markedForKill || !victim.marked2 || !victim.marked3)
      continue;
    game.at(chooser).playerMarkedForKill = player;
    victim.marked = true;
    victim.markedByCultNum = game.at(chooser).cultNumber;
    // Clearing only marked3 closes this pick while the other two marks stay on the token for the
    // partner's turn.
    victim.marked3 = false;
  }
  ++game.playerTurn;
}

void PassNightTurn(GameState& game) {
  ++game.playerTurn;
  game.nightGuessBool = false;
}

namespace {

// A team's night in the report: a complete team reports the night's victims, a team that is out
// after its second night loses its living members.
void ReportTeam(GameState& game, int team, TeamNight outcome) {
  // The list holds the victims of all teams, so two successful teams add the same names twice;
  // VictimLine drops the repeats.
  if (outcome == TeamNight::Successful && !game.cantKill) {
    for (PlayerIndex victim : game.playersKilledByCultists)
      game.playersKilledNames.push_back(game.at(victim).playerName);
  }
  if (outcome == TeamNight::Out) {
    // A member shocked by day is not reported again as a victim of this night.
    for (PlayerIndex member : TeamMembers(game, team)) {
      PlayerState& out = game.at(member);
      if (!out.alive) continue;
      out.alive = false;
      game.playersKilledNames.push_back(out.playerName);
    }
  }
  // ApplyMorning reads gameEnded before anything else and then ends the game for the SANE team,
  // without a rescue.
  if (game.dayNum >= 2 && AllCultistsFailedIdentification(game)) game.gameEnded = true;
}

}  // namespace

// The kills come first because the steps after them depend on their results: ReportTeam reads
// playersKilledByCultists, and the rescue test needs the funniestPlayer chosen there.
NightEnd EndNight(GameState& game, core::Random& random) {
  KillPlayerByCultists(game, random);
  MoveTo(game, Phase::NightReport);
  NightEnd end;
  for (int team = 1; team <= static_cast<int>(game.cultistsGuesses.size()); ++team) {
    end.teams.push_back(
        TeamNightOutcome(game.cultistsGuesses[static_cast<std::size_t>(team - 1)], game.dayNum));
    ReportTeam(game, team, end.teams.back());
  }
  // The exchange also empties the list in the game, so the next night's report starts without
  // these names.
  end.victims = std::exchange(game.playersKilledNames, {});
  end.funniestRescued = RescuesFunniestPlayer(game);
  // std::erase removes every entry equal to the name, which is needed when several teams have
  // reported the same victim.
  if (end.funniestRescued) std::erase(end.victims, game.at(game.funniestPlayer).playerName);
  return end;
}

// This only asks and changes nothing, so the report and the morning get the same answer. The power
// is used up when ApplyMorning revives the player and sets funniestPlayerPowerUsed to 1, after
// which this returns false.
bool RescuesFunniestPlayer(const GameState& game) {
  if (game.options.power() != FunniestPower::ExtraIQ || game.funniestPlayer == kNobody) return false;
  const auto& killed = game.playersKilledByCultists;
  return std::find(killed.begin(), killed.end(), game.funniestPlayer) != killed.end() &&
         game.at(game.funniestPlayer).funniestPlayerPowerUsed == 0;
}

}  // namespace ww::rules
