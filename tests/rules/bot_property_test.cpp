// The rules played through by the bot over thousands of seeded games of every size, team count and
// option: no move reaches an impossible state, every game ends with exactly one outcome, dead
// players never act, and the number of WILD players never grows.
#include "rules/bot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "rules/day_vote.h"
#include "rules/night.h"
#include "rules/sudden_death.h"
#include "rules/wins.h"

namespace ww::rules {
namespace {

constexpr int kGames = 5000;
constexpr int kMostMoves = 4000;

GameState RandomTable(std::uint64_t seed) {
  core::Random draw(seed);
  const int players = 4 + draw.Index(13);
  Options options;
  options.numberOfCults = 1 + draw.Index(std::min(kMaximumTeams, (players - 2) / 2));
  options.difficulty = 1 + draw.Index(2);
  options.sameCommonWord = draw.Index(2) == 0;
  options.funniestPlayerPower = draw.Index(4);
  options.cultistsCanKillThemselves = draw.Index(2) == 0;
  std::vector<std::string> words;
  for (int w = 0; w < 80; ++w) words.push_back("WORD" + std::to_string(w));
  return NewGame(options, players, std::move(words));
}

int Count(const GameState& game, bool (*counted)(const PlayerState&)) {
  return static_cast<int>(std::count_if(game.players.begin(), game.players.end(), counted));
}

bool Wild(const PlayerState& player) { return !player.goodOrientation; }
bool LivingWild(const PlayerState& player) { return player.alive && !player.goodOrientation; }

// What the state holds that no rule may leave, or empty.
std::string Impossible(const GameState& game) {
  if (game.refusedMove) return "a move the phase table forbids";
  if (game.phase != Phase::Night && (game.nightGuessBool || game.markForKill || game.funnySwap))
    return "a night choice open outside the night";
  if (game.phase != Phase::SuddenDeath && (game.handshake || game.panic))
    return "an armed action outside the sudden death";
  if (game.playerTurn < 0 || game.playerTurn > static_cast<int>(game.nightOrder.size()))
    return "a turn off the table";
  for (float value : game.cultistsGuesses) {
    if (value != 0 && value != 0.5f && value != 1) return "a recognition value of " + std::to_string(value);
  }
  for (int team = 1; team <= game.options.numberOfCults; ++team) {
    if (TeamMembers(game, team).size() != 2) return "team " + std::to_string(team) + " without two members";
  }
  for (const PlayerState& player : game.players) {
    if (player.skipPlayer && player.alive) return player.playerName + " passed over alive";
    if (player.goodOrientation != (player.cultNumber == 0)) return player.playerName + " on no side";
  }
  return {};
}

// Between two states: the roles, the recognition and the day only go forward, and nobody comes
// back to life but the funniest player the extra IQ rescues.
std::string ImpossibleStep(const GameState& before, const GameState& after) {
  if (Count(after, Wild) != Count(before, Wild)) return "the number of WILD players changed";
  if (after.dayNum < before.dayNum) return "the day went back";
  if (before.phase == Phase::Summary && !(after == before)) return "a move after the summary";
  for (std::size_t team = 0; team < before.cultistsGuesses.size(); ++team) {
    if (after.cultistsGuesses[team] < before.cultistsGuesses[team]) return "a recognition value went down";
  }
  for (PlayerIndex p = 0; p < static_cast<PlayerIndex>(after.players.size()); ++p) {
    if (!after.at(p).alive || before.at(p).alive) continue;
    const bool rescued = after.options.power() == FunniestPower::ExtraIQ && p == after.funniestPlayer &&
                         before.at(p).funniestPlayerPowerUsed == 0 && before.phase == Phase::NightReport;
    if (!rescued) return after.at(p).playerName + " came back to life";
  }
  if (Count(after, LivingWild) > Count(before, LivingWild) + 1) return "several WILD players came back";
  return {};
}

// The rules refuse every action of a dead player: a vote, a handshake, a panic; nor can he be
// the victim or the swap partner the night's choices mark.
std::string DeadActs(const GameState& game, PlayerIndex dead) {
  core::Random random(1);
  GameState tried = game;
  VoteForAccused(tried, dead);
  ToggleHandshake(tried, dead, random);
  Panic(tried, dead, random);
  if (!(tried == game)) return game.at(dead).playerName + ", dead, changed the game";
  if (MayPick(game, Pick::Victim, dead) || MayPick(game, Pick::Swap, dead))
    return "a dead player may be picked";
  return {};
}

std::string Ending(const GameState& game) {
  if (game.phase != Phase::Summary) return "the game did not end";
  switch (game.result) {
    case Result::SaneWins:
    case Result::EveryoneLoses:
      if (game.winningMember != kNobody) return "a winning member without a team win";
      return {};
    case Result::TeamWins:
      if (game.winningMember == kNobody || game.at(game.winningMember).goodOrientation)
        return "a team win without its member";
      if (Winners(game).size() != 2) return "a team win for other than both members";
      return {};
    default:
      return "the summary without an outcome";
  }
}

std::string PlayChecked(std::uint64_t seed) {
  GameState game = RandomTable(seed);
  core::Random random(seed);
  Bot bot(seed);
  if (!StartNewGame(game, random)) return "the deal ran out of words";
  core::Random deadPick(seed);
  for (int move = 0; move < kMostMoves && game.phase != Phase::Summary; ++move) {
    const GameState before = game;
    Apply(game, bot.Choose(game), random);
    for (const std::string& fault : {Impossible(game), ImpossibleStep(before, game)}) {
      if (!fault.empty()) return fault + " after move " + std::to_string(move);
    }
    std::vector<PlayerIndex> dead;
    for (PlayerIndex p = 0; p < static_cast<PlayerIndex>(game.players.size()); ++p) {
      if (!game.at(p).alive) dead.push_back(p);
    }
    if (dead.empty()) continue;
    const PlayerIndex one = dead[static_cast<std::size_t>(deadPick.Index(static_cast<int>(dead.size())))];
    if (std::string fault = DeadActs(game, one); !fault.empty()) return fault;
  }
  return Ending(game);
}

TEST(BotGames, KeepEveryRuleAndEndWithOneOutcome) {
  int sane = 0, team = 0, nobody = 0;
  for (std::uint64_t seed = 1; seed <= kGames; ++seed) {
    const std::string fault = PlayChecked(seed);
    ASSERT_EQ(fault, "") << "seed " << seed;
    GameState game = RandomTable(seed);
    core::Random random(seed);
    Bot bot(seed);
    ASSERT_GE(PlayGame(game, bot, random, kMostMoves), 0);
    sane += game.result == Result::SaneWins;
    team += game.result == Result::TeamWins;
    nobody += game.result == Result::EveryoneLoses;
  }
  // The bot's games reach every outcome, so the checks above ran on each.
  EXPECT_GT(sane, 0);
  EXPECT_GT(team, 0);
  EXPECT_GT(nobody, 0);
}

// The same seed plays the same game: the bot and the rules draw only from their seeded sources.
TEST(BotGames, AreTheSameForTheSameSeed) {
  for (std::uint64_t seed : {3u, 77u, 1024u}) {
    GameState first = RandomTable(seed), second = RandomTable(seed);
    core::Random random1(seed), random2(seed);
    Bot bot1(seed), bot2(seed);
    EXPECT_EQ(PlayGame(first, bot1, random1, kMostMoves), PlayGame(second, bot2, random2, kMostMoves));
    EXPECT_TRUE(first == second) << "seed " << seed;
  }
}

}  // namespace
}  // namespace ww::rules
