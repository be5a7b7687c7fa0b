// The bot's choices, and the moves applied through the rules.
#include "rules/bot.h"

#include <algorithm>

#include "rules/day_vote.h"
#include "rules/deal.h"
#include "rules/morning.h"
#include "rules/night.h"
#include "rules/night_kills.h"
#include "rules/sudden_death.h"

namespace ww::rules {
namespace {

using Kind = BotMove::Kind;

// The result keeps the night order and may be empty, which PickAmong turns into kNobody, a pass or
// no victim.
std::vector<PlayerIndex> Allowed(const GameState& game, Pick pick, PlayerIndex chooser) {
  std::vector<PlayerIndex> allowed;
  for (PlayerIndex player : game.nightOrder) {
    if (MayPick(game, pick, chooser, player)) allowed.push_back(player);
  }
  return allowed;
}

// Makes the same tests on a voter as VoteForAccused, so while the accusation is open a vote picked
// from this list is counted and not ignored.
std::vector<PlayerIndex> VotersFor(const GameState& game) {
  std::vector<PlayerIndex> voters;
  for (PlayerIndex player : LivingPlayersOf(game)) {
    const auto& voted = game.accusationVoters;
    if (player != game.accused && std::find(voted.begin(), voted.end(), player) == voted.end())
      voters.push_back(player);
  }
  return voters;
}

}  // namespace

std::vector<PlayerIndex> LivingPlayersOf(const GameState& game) {
  std::vector<PlayerIndex> living;
  for (PlayerIndex player : game.nightOrder) {
    if (game.at(player).alive) living.push_back(player);
  }
  return living;
}

// Searches from playerTurn to the end of the night order without wrapping round and without moving
// the turn; a negative turn starts at 0. With playerTurn 2 and the players at places 2 and 3
// skipped, the one at place 4 is returned. kNobody means that the round has no turn left.
PlayerIndex NextTurnPlayer(const GameState& game) {
  for (int turn = std::max(game.playerTurn, 0); turn < static_cast<int>(game.nightOrder.size()); ++turn) {
    const PlayerIndex player = game.nightOrder[static_cast<std::size_t>(turn)];
    if (!game.at(player).skipPlayer) return player;
  }
  return kNobody;
}

bool Bot::Chance(int percent) { return random_.Index(100) < percent; }

// An empty list returns before the draw, since there is no index to draw from a size of 0.
PlayerIndex Bot::PickAmong(const std::vector<PlayerIndex>& players) {
  if (players.empty()) return kNobody;
  return players[static_cast<std::size_t>(random_.Index(static_cast<int>(players.size())))];
}

BotMove Bot::Choose(const GameState& game) {
  switch (game.phase) {
    case Phase::DayVote:
      return ChooseDayVote(game);
    case Phase::Accusation:
      return ChooseAccusation(game);
    case Phase::Night:
      return ChooseNightTurn(game);
    case Phase::SuddenDeath:
      return ChooseSuddenDeath(game);
    default:
      // An empty move is a Confirm, so a phase without a choice of its own simply goes on.
      return {};
  }
}

BotMove Bot::ChooseDayVote(const GameState& game) {
  const std::vector<PlayerIndex> living = LivingPlayersOf(game);
  // Of the ten rolls, 0 and 1 end the day without a shock, 2 to 4 accuse, 5 tries to shock two
  // players and 6 to 9 shock one.
  const int roll = random_.Index(10);
  if (roll < 2 || living.empty()) return {Kind::EqualVotes, {}};
  const PlayerIndex first = PickAmong(living);
  if (roll < 5) return {Kind::Accuse, {first}};
  if (roll == 5 && living.size() > 1) {
    const PlayerIndex second = PickAmong(living);
    // The second draw can hit the first player again. He must not be listed twice, because
    // ShockPlayers takes the number of shocked players from the length of the list; the move then
    // becomes a shock of one.
    if (second != first) return {Kind::Shock, {first, second}};
  }
  return {Kind::Shock, {first}};
}

BotMove Bot::ChooseAccusation(const GameState& game) {
  const std::vector<PlayerIndex> voters =
      game.accusationFailed ? std::vector<PlayerIndex>{} : VotersFor(game);
  // The countdown runs only after the first vote.
  if (!voters.empty() && (game.accusedPlayerVotes == 0 || Chance(75)))
    return {Kind::Vote, {PickAmong(voters)}};
  // With votes cast and voters left, this line is reached in 25 of 100 cases, so the countdown
  // runs out in 12.5% of them and the accusation is closed in the other 12.5%. A failed accusation
  // has no voters here and is closed.
  if (!game.accusationFailed && game.accusedPlayerVotes > 0 && Chance(50)) return {Kind::RunOut, {}};
  return {Kind::CloseAccusation, {}};
}

// A turn as one move: the pick of the open choice, then the swap partner or the victim. A WILD
// player sometimes knows his partner, and a SANE player sometimes passes.
BotMove Bot::ChooseNightTurn(const GameState& game) {
  const PlayerIndex chooser = NextTurnPlayer(game);
  // With no turn left the empty move is a Confirm, which in the night phase goes to AfterTurn and
  // so can end the night.
  if (chooser == kNobody) return {};
  const PlayerState& player = game.at(chooser);
  // Both places are filled from the start because Apply reads players[0] and players[1] of a night
  // turn without looking at the size.
  BotMove move{Kind::NightTurn, {kNobody, kNobody}};
  if (player.goodOrientation) {
    if (Chance(15)) return move;
    move.players[0] = PickAmong(Allowed(game, Pick::Guess, chooser));
    if (game.options.power() == FunniestPower::FunnySwap)
      move.players[1] = PickAmong(Allowed(game, Pick::Swap, chooser));
    return move;
  }
  if (!player.partnerGuessed) {
    const auto partners = TeamMembers(game, player.cultNumber);
    // The team list holds the chooser too, so the partner is whichever end of it is not the
    // chooser.
    const PlayerIndex partner = partners.front() == chooser ? partners.back() : partners.front();
    // In 40 of 100 cases the guess is the real partner; otherwise it is random, and may still hit
    // him.
    move.players[0] = Chance(40) ? partner : PickAmong(Allowed(game, Pick::Guess, chooser));
  }
  // The victim is chosen before it is known whether the guess is right; PlayNightTurn drops him
  // after a wrong one.
  move.players[1] = PickAmong(Allowed(game, Pick::Victim, chooser));
  return move;
}

BotMove Bot::ChooseSuddenDeath(const GameState& game) {
  const PlayerIndex player = PickAmong(LivingPlayersOf(game));
  return {Chance(70) ? Kind::Handshake : Kind::Panic, {player}};
}

GameState NewGame(const Options& options, int players, std::vector<std::string> words) {
  GameState game;
  game.options = options;
  // The team count is made valid first, since the minimum is worked out from it: 7 teams become 1,
  // and the minimum is then 4 players. The number of players passed in is not compared with it.
  game.options.numberOfCults = ValidTeams(options.numberOfCults);
  game.options.numberOfMinimumPlayers = MinimumPlayers(game.options.numberOfCults);
  game.players.resize(static_cast<std::size_t>(players));
  for (int p = 0; p < players; ++p) game.at(p).playerName = "PLAYER" + std::to_string(p + 1);
  game.words = std::move(words);
  return game;
}

bool StartNewGame(GameState& game, core::Random& random) {
  // Players take seats 0, 1, 2 and so on, so the night order is the same as the order of the
  // players.
  std::vector<int> seats;
  for (int seat = 0; seat < static_cast<int>(game.players.size()); ++seat) seats.push_back(seat);
  const bool started = StartGame(game, random, seats);
  DrawCommonWords(game, random);
  // Needs both the team numbers and the night order, which StartGame has set by now.
  NumberTeamMembers(game);
  return started;
}

namespace {

// What the local game's meeting does once a turn is over: the next turn, or the end of the round.
void AfterTurn(GameState& game, core::Random& random) {
  if (TurnPlayer(game) != kNobody) return;
  if (game.day()) {
    EndRoleMeeting(game);
    return;
  }
  // The report's victim line takes its random order from the game's source too.
  const NightEnd end = EndNight(game, random);
  VictimLine(end.victims, "", random);
}

// The meaning of `second` depends on the open choice: the swap partner for a funniest pick, the
// victim for the others.
void PlayNightTurn(GameState& game, PlayerIndex pick, PlayerIndex second) {
  switch (OpenNightChoice(game)) {
    case NightChoice::FunniestPick:
      if (pick == kNobody) {
        PassNightTurn(game);
      } else {
        MarkPick(game, Pick::Guess, pick, true);
        // When the pick is not accepted, the swap is left out altogether.
        if (!SubmitFunniestPick(game)) break;
        if (second != kNobody) MarkPick(game, Pick::Swap, second, true);
        PickFunnySwapPartner(game);
      }
      break;
    case NightChoice::PartnerGuess:
      if (pick == kNobody) {
        PassNightTurn(game);
        break;
      }
      MarkPick(game, Pick::Guess, pick, true);
      // The guess is submitted before markForKill is read, and a victim is marked only if both
      // allow it. ConfirmVictim follows in either case, also with nobody marked.
      if (SubmitPartnerGuess(game).right && game.markForKill && second != kNobody) {
        MarkPick(game, Pick::Victim, second, true);
      }
      ConfirmVictim(game);
      break;
    case NightChoice::Victim:
      if (second != kNobody) MarkPick(game, Pick::Victim, second, true);
      ConfirmVictim(game);
      break;
    case NightChoice::NoKill:
      ConfirmVictim(game);
      break;
  }
}

void Confirm(GameState& game, core::Random& random) {
  switch (game.phase) {
    case Phase::CommonWord:
      ConfirmCommonWords(game);
      AfterTurn(game, random);
      break;
    case Phase::Meeting:
      PassMeetingTurn(game);
      AfterTurn(game, random);
      break;
    case Phase::Morning:
      StartWriting(game);
      break;
    case Phase::DayWords:
      RevealWords(game, random);
      break;
    case Phase::VoteSummary:
      EndVoteSummary(game);
      // The summary may lead back to the day's vote instead; only a night that has begun is
      // checked here, so that one without any turn to take ends at once.
      if (game.phase == Phase::Night) AfterTurn(game, random);
      break;
    case Phase::Night:
      AfterTurn(game, random);
      break;
    case Phase::NightReport:
      ApplyMorning(game, random);
      break;
    default:
      break;
  }
}

void Vote(GameState& game, PlayerIndex voter, core::Random& random) {
  if (VoteForAccused(game, voter) != AccusationVote::Enough) return;
  // The accusation is closed first, so the shock starts from the vote phase, as a directly
  // selected one does. The accused is read from the game after that, so closing must leave him in
  // place.
  CloseAccusation(game);
  ShockPlayers(game, {game.accused}, random);
}

}  // namespace

void Apply(GameState& game, const BotMove& move, core::Random& random) {
  const auto one = [&] { return move.players.empty() ? kNobody : move.players.front(); };
  switch (move.kind) {
    case Kind::Confirm:
      Confirm(game, random);
      break;
    case Kind::EqualVotes:
      EqualVotes(game);
      break;
    case Kind::Shock:
      ShockPlayers(game, move.players, random);
      break;
    case Kind::Accuse:
      OpenAccusation(game, one());
      break;
    case Kind::Vote:
      Vote(game, one(), random);
      break;
    case Kind::RunOut:
      AccusationRanOut(game);
      break;
    case Kind::CloseAccusation:
      CloseAccusation(game);
      break;
    case Kind::NightTurn:
      PlayNightTurn(game, move.players[0], move.players[1]);
      AfterTurn(game, random);
      break;
    case Kind::Handshake:
      ArmHandshake(game);
      ToggleHandshake(game, one(), random);
      break;
    case Kind::Panic:
      ArmPanic(game);
      Panic(game, one(), random);
      break;
  }
}

int PlayGame(GameState& game, Bot& bot, core::Random& random, int mostMoves) {
  // A word list too short for the secret words also gives -1, before any move is made.
  if (!StartNewGame(game, random)) return -1;
  for (int moves = 0; moves < mostMoves; ++moves) {
    if (game.phase == Phase::Summary) return moves;
    Apply(game, bot.Choose(game), random);
  }
  // The loop looks for the summary before each move, so a game ended by the last allowed move is
  // caught only here: with mostMoves 3 and the end on the third move, the result is 3.
  return game.phase == Phase::Summary ? mostMoves : -1;
}

}  // namespace ww::rules
