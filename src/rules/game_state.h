// The local game as the rules see it: the options, every player's role, words, choices and marks,
// and the state of the day, the night and the endgame, as one plain value without any screen.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules/phase.h"

namespace ww::rules {

inline constexpr int kSeats = 16;
inline constexpr int kMaximumTeams = 6;

// A player is his place in GameState::players, the seating order; kNobody stands for no player.
using PlayerIndex = int;
inline constexpr PlayerIndex kNobody = -1;

// How a game ends, or that it has not yet.
enum class Result {
  Undecided,      // no decision yet, or a handshake offer waits for a second one
  GoesOn,         // the sudden death goes on with the players left
  SaneWins,       // the SANE team wins
  TeamWins,       // the WILD team of a member wins
  EveryoneLoses,  // nobody wins
};

// The funniest-player powers of the options, by selector entry.
enum class FunniestPower { None = 0, NightChance = 1, ExtraIQ = 2, FunnySwap = 3 };

struct Options {
  int numberOfCults = 0;
  int numberOfMinimumPlayers = 4;
  // The number of common words, 1 or 2; 0 draws none.
  int difficulty = 0;
  bool sameCommonWord = true;
  int funniestPlayerPower = 0;
  bool cultistsCanKillThemselves = true;

  FunniestPower power() const { return static_cast<FunniestPower>(funniestPlayerPower); }
  bool operator==(const Options&) const = default;
};

struct PlayerState {
  std::string playerName;  // the library name in upper case
  std::string orientation;
  std::string firstWord;
  std::string secondWord;
  int cultNumber = 0;
  bool goodOrientation = false;
  bool alive = true;
  bool cultGuess = false;
  bool funnySwap = false;
  bool markedForKill = false;
  std::vector<int> cultsGuessed;
  bool suddenDeath = false;
  bool partnerGuessed = false;
  PlayerIndex playerMarkedForKill = kNobody;
  bool marked = false;
  bool marked2 = false;
  bool marked3 = false;
  int markedByCultNum = 0;
  bool panicked = false;
  bool skipPlayer = false;
  std::vector<PlayerIndex> partnerGuesses;
  std::vector<PlayerIndex> cultGuesses;
  bool firstRoundGuessedRight = false;
  bool lastRoundGuessedRight = false;
  bool partnerGuessedInFirstRound = false;
  int timesGuessed = 0;
  int funniestPlayerPowerUsed = 0;
  bool skippedNightKill = false;
  PlayerIndex funnySwappingPlayer = kNobody;
  bool extraIQ = false;
  int playerNumInCult = 0;

  bool operator==(const PlayerState&) const = default;
};

struct GameState {
  Options options;
  std::vector<PlayerState> players;  // in seating order
  // Every player in table order from the first seated one; the dead stay in it.
  std::vector<PlayerIndex> nightOrder;
  int playerTurn = 0;
  int dayNum = 1;
  Phase phase = Phase::Setup;
  // The last move the phase table refused (from, to): a rule was applied in a phase where it has no
  // place. Whoever drives the game reports it and clears it.
  std::optional<std::pair<Phase, Phase>> refusedMove;
  // Whether the sudden death, and the summary after it, began by day (after a shock) or in a
  // morning: the day flag keeps what it was.
  bool endgameByDay = true;
  // The choice open in a night turn: a funniest pick or partner guess, a victim, a swap partner.
  bool nightGuessBool = false;
  bool markForKill = false;
  bool funnySwap = false;
  // The sudden death's armed action.
  bool handshake = false;
  bool panic = false;
  bool cantKill = false;
  bool gameEnded = false;
  bool correctGuess = false;

  // The dictionary in file order; drawn entries are removed.
  std::vector<std::string> words;
  // Every word drawn in this game, so that none is dealt twice.
  std::vector<std::string> drawnWords;
  std::vector<std::string> secretWords;
  std::vector<std::string> badOrientations;
  std::vector<std::string> goodOrientations{"SANE"};
  // Per WILD team, at team - 1: 0 nobody, 0.5 one, 1 both partners have recognised each other.
  std::vector<float> cultistsGuesses;
  std::vector<int> playerNums;
  std::vector<int> badPlayers;
  std::string firstCommonWord;
  std::string secondCommonWord;

  std::vector<PlayerIndex> playersToKillFrom;
  std::vector<PlayerIndex> playersKilledByCultists;
  std::vector<std::string> playersKilledNames;
  PlayerIndex funniestPlayer = kNobody;

  int failedAccusations = 0;
  int votesNeeded = 0;
  PlayerIndex accused = kNobody;
  int accusedPlayerVotes = 0;
  PlayerIndex playerStartedAccusation = kNobody;
  // Who has voted in the open accusation: each living player but the accused votes once.
  std::vector<PlayerIndex> accusationVoters;
  // The accusation's countdown ran out: later votes change nothing.
  bool accusationFailed = false;
  // How many players the vote summary reports shocked; 0 after equal votes.
  int shockedInVote = 0;

  PlayerIndex firstHandshakePlayer = kNobody;
  PlayerIndex secondHandshakePlayer = kNobody;
  // How the game ended, and a member of the winning WILD team.
  Result result = Result::Undecided;
  PlayerIndex winningMember = kNobody;

  PlayerState& at(PlayerIndex player) { return players[static_cast<std::size_t>(player)]; }
  const PlayerState& at(PlayerIndex player) const { return players[static_cast<std::size_t>(player)]; }

  // The flags of the description, as the phase gives them.
  bool day() const;
  bool movePlayers() const { return phase == Phase::Setup; }
  bool writeWordsBool() const { return phase == Phase::DayWords; }
  // The day vote's taps select players, also while an accusation runs or its summary is shown.
  bool killPlayers() const;
  bool suddenDeathBool() const { return phase == Phase::SuddenDeath; }

  bool operator==(const GameState&) const = default;
};

// Moves the game to another phase when the phase table allows it, and returns whether it did; a
// refused move is kept in refusedMove.
// Leaving the night closes its choices, leaving the sudden death disarms its actions.
bool MoveTo(GameState& game, Phase to);

// Facts about the table that every rule asks for, over the night order.
int LivingPlayers(const GameState& game);
// The members of a WILD team in night order, living or dead.
std::vector<PlayerIndex> TeamMembers(const GameState& game, int team);
// At least one member of the team is alive.
bool CultAlive(const GameState& game, int team);

}  // namespace ww::rules
