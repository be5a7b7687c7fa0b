// The bot's moves as buttons and taps.
#include "widget_game.h"

namespace ww::bench {
namespace {

using Kind = rules::BotMove::Kind;
using rules::Phase;

// A game of 16 players takes a few hundred moves; more means the table is stuck.
constexpr int kMostMoves = 5000;
// The accusation's countdown is ten seconds of game time after the last vote.
constexpr int kAccusationFrames = 11 * 60;

}  // namespace

// The summary is looked for before each move, so the bot is not asked to move in a finished game.
// A press that changes nothing still uses up a move, which is how a stuck table ends in false.
bool WidgetGame::Play() {
  table_.Click("letsGoButton");
  for (int move = 0; move < kMostMoves; ++move) {
    if (game().phase == Phase::Summary) return true;
    Do(bot_.Choose(game()));
  }
  return false;
}

// The phase, not the kind of move, picks the handler. A night move must carry two entries, with
// kNobody for a player not chosen.
void WidgetGame::Do(const rules::BotMove& move) {
  switch (game().phase) {
    case Phase::DayVote:
      return DayVote(move);
    case Phase::Accusation:
      return Accusation(move);
    case Phase::Night:
      return NightTurn(move.players[0], move.players[1]);
    case Phase::SuddenDeath:
      return SuddenDeath(move);
    default:
      return Confirm();
  }
}

// A phase without a case presses nothing.
void WidgetGame::Confirm() {
  switch (game().phase) {
    case Phase::CommonWord:
      return table_.Click("ChangeCommonWordOkButton");
    case Phase::Meeting:
      // The hold is the show-role button's own business; the table only needs what it leads to.
      table_.manager().ShowRoleButton();
      table_.Frame();
      return table_.Click("okButton");
    case Phase::Morning:
      return table_.Click("StartTimerButton");
    case Phase::DayWords:
      return table_.Click("timerSkipButton");
    case Phase::VoteSummary:
      return table_.Click("VoteSummaryOkButton");
    case Phase::NightReport:
      table_.Click("NextDayStartsOkButton");
      return table_.Click("CultistsAttemptSummaryOkButton");
    default:
      return;
  }
}

void WidgetGame::DayVote(const rules::BotMove& move) {
  if (move.kind == Kind::EqualVotes) return table_.Click("EqualVotesButton");
  // The players are tapped first, since the button then acts on the selection.
  for (rules::PlayerIndex player : move.players) Tap(player);
  table_.Click(move.kind == Kind::Accuse ? "accuseButton" : "killPlayerButton");
}

void WidgetGame::Accusation(const rules::BotMove& move) {
  switch (move.kind) {
    case Kind::Vote:
      return table_.ClickMade("accuseVote:" + game().at(move.players.front()).playerName);
    case Kind::RunOut:
      // Runs at most 660 frames and stops as soon as the accusation has failed.
      for (int frame = 0; frame < kAccusationFrames && !game().accusationFailed; ++frame) table_.Frame();
      return;
    default:
      return table_.Click("SkipAccusationButton");
  }
}

// Up to two steps in one move: the guess, then a swap or a cultist's result. The state is read
// again after the guess, because that press can change it.
void WidgetGame::NightTurn(rules::PlayerIndex pick, rules::PlayerIndex second) {
  table_.manager().ShowRoleButton();
  table_.Frame();
  const bool sane = game().at(rules::NightPlayer(game())).goodOrientation;
  if (game().nightGuessBool) {
    // Having no idea ends the move here, without the second step.
    if (pick == rules::kNobody) return table_.Click("nightGuessNoIdeaButton");
    Tap(pick);
    table_.Click(sane ? "nightGuessGuessButton" : "nightGuessSubmitButton");
  }
  if (game().funnySwap) {
    if (second != rules::kNobody) Tap(second);
    return table_.Click("saneFunnySwapOkButton");
  }
  // A sane player without a swap has nothing more to press.
  if (sane) return;
  if (game().markForKill && second != rules::kNobody) Tap(second);
  table_.Click("cultistsGuessResultButton");
}

void WidgetGame::SuddenDeath(const rules::BotMove& move) {
  // Here the button comes before the tap, the reverse of the day vote.
  table_.Click(move.kind == Kind::Handshake ? "handshakeButtonUI" : "panicButtonUI");
  Tap(move.players.front());
}

// The player found is dereferenced unchecked, so kNobody must not get here; NightTurn tests for it
// before tapping.
void WidgetGame::Tap(rules::PlayerIndex player) { table_.Tap(*table_.manager().PlayerAt(player)); }

}  // namespace ww::bench
