// A player of the rules alone: it plays whole games with random legal choices, for the property
// test, the simulation benchmark and the bots of an online table. It knows every role, and now and
// then uses what it knows, so that its games reach the later days and the sudden death.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "rules/game_state.h"

namespace ww::rules {

// One move of the table in the phase the game is in.
struct BotMove {
  enum class Kind {
    Confirm,          // the phase's own way on: an OK, the timer, the finalize button, a meeting turn
    EqualVotes,       // the day ends without a shock
    Shock,            // players: the selection
    Accuse,           // players: the accused
    Vote,             // players: the voter for the accused
    RunOut,           // the accusation's countdown runs out
    CloseAccusation,  // the accusation is closed
    NightTurn,        // players: the pick (a pass when nobody), then the swap partner or the victim
    Handshake,        // players: the player who offers or withdraws a handshake
    Panic,            // players: the player who panics
  };
  Kind kind = Kind::Confirm;
  std::vector<PlayerIndex> players;
};

class Bot {
 public:
  explicit Bot(std::uint64_t seed) : random_(seed) {}

  // A random legal move for the game's phase; the game must have started and not be over.
  BotMove Choose(const GameState& game);

 private:
  BotMove ChooseDayVote(const GameState& game);
  BotMove ChooseAccusation(const GameState& game);
  BotMove ChooseNightTurn(const GameState& game);
  BotMove ChooseSuddenDeath(const GameState& game);
  PlayerIndex PickAmong(const std::vector<PlayerIndex>& players);
  bool Chance(int percent);

  core::Random random_;
};

// A game of `players` on the first seats, with the options and the word list (entries as the deal
// draws them), ready for the start button.
GameState NewGame(const Options& options, int players, std::vector<std::string> words);
// The start button and what the local game does with it before the common-word choice.
bool StartNewGame(GameState& game, core::Random& random);
// Applies the move as the rules do; `random` is the game's own source, as the App's is.
void Apply(GameState& game, const BotMove& move, core::Random& random);
// Starts the game and plays it to its summary; the number of moves, or -1 when it had not ended
// after mostMoves.
int PlayGame(GameState& game, Bot& bot, core::Random& random, int mostMoves);

// The living players of the night order, and the next player to take a turn.
std::vector<PlayerIndex> LivingPlayersOf(const GameState& game);
PlayerIndex NextTurnPlayer(const GameState& game);

}  // namespace ww::rules
