// The bot's moves through the phases of a local game.
#include "table_bot.h"

#include "platform/headless/scripted_keyboard.h"

namespace ww::bench {
namespace {

// A game of 16 players takes a few hundred moves; more means the bot is stuck.
constexpr int kMostMoves = 5000;

}  // namespace

// The search follows nightOrder, so the same table state gives the same player. With besides left
// null nobody is excluded, and a null result means no living player of that orientation is left,
// which callers have to handle.
local_game::Player* TableBot::FirstLiving(bool sane, const local_game::Player* besides) const {
  for (local_game::Player* player : table_.manager().nightOrder) {
    if (player->state().alive && player->state().goodOrientation == sane && player != besides) return player;
  }
  return nullptr;
}

// The summary is looked for before each move, because Move has no branch for it and would report
// the finished game as stuck.
bool TableBot::Play() {
  table_.Click("letsGoButton");
  table_.Click("ChangeCommonWordOkButton");
  for (int move = 0; move < kMostMoves; ++move) {
    if (table_.Shown("gameSummary")) return true;
    if (!Move()) return false;
  }
  return false;
}

// One call handles one phase, the first in this chain that is shown. True means only that a phase
// was recognised, not that the game advanced, so a phase that keeps coming back is ended by the
// move limit in Play.
bool TableBot::Move() {
  if (table_.Shown("suddenDeath")) {
    SuddenDeath();
  } else if (table_.Shown("showRole")) {
    // The hold is the show-role button's own business; the table only needs what it leads to.
    table_.manager().ShowRoleButton();
    table_.Frame();
    // The button is looked up after the frame. If it is not up yet, a later move returns here for
    // as long as showRole is shown.
    if (table_.Shown("okButton")) table_.Click("okButton");
  } else if (table_.Shown("nightGuess") || table_.Shown("nightGuessCultResponse")) {
    NightTurn();
  } else if (table_.Shown("dayStart")) {
    table_.Click("StartTimerButton");
    WriteWords();
  } else if (table_.Shown("voteSummary")) {
    table_.Click("VoteSummaryOkButton");
  } else if (table_.Shown("voting")) {
    Vote();
  } else if (table_.Shown("nextDayStarts")) {
    table_.Click("NextDayStartsOkButton");
  } else if (table_.Shown("cultistsGuessSummary")) {
    table_.Click("CultistsAttemptSummaryOkButton");
  } else {
    return false;
  }
  return true;
}

// Every living player enters the same word, "word3" on day 3, and skipping the timer ends the
// writing. The cast to a reference throws std::bad_cast if the app runs with another keyboard.
void TableBot::WriteWords() {
  auto& keyboard = dynamic_cast<headless::ScriptedKeyboard&>(table_.app().Get<services::Keyboard>());
  for (local_game::Player* player : table_.manager().nightOrder) {
    if (!player->state().alive) continue;
    // The tap has to come before the typing, and the frame before the next tap, so that each word
    // is handled while its own player is selected.
    table_.Tap(*player);
    keyboard.Type("word" + std::to_string(table_.manager().state().dayNum));
    table_.Frame();
  }
  table_.Click("timerSkipButton");
}

void TableBot::Vote() {
  // On day 3 the remainder is 1, so the search is for a player with goodOrientation false; on day
  // 4 it is for one with true. The other side is tried when the preferred one has no living
  // player.
  const bool wildDay = table_.manager().state().dayNum % 2 == 1;
  local_game::Player* target = FirstLiving(!wildDay);
  if (!target) target = FirstLiving(wildDay);
  if (!target) return table_.Click("EqualVotesButton");
  table_.Tap(*target);
  table_.Click("killPlayerButton");
}

void TableBot::NightTurn() {
  local_game::Player& player =
      *table_.manager().nightOrder[static_cast<std::size_t>(table_.manager().state().playerTurn)];
  // The response screen is tested first because it needs a victim or a confirmation, whatever the
  // state of the player whose turn it is.
  if (table_.Shown("nightGuessCultResponse")) return ChooseVictim(player);
  if (!player.state().alive) return table_.Click("nightGuessNoIdeaButton");
  if (!player.state().goodOrientation) return WildNightTurn(player);
  local_game::Player* funniest = FirstLiving(true, &player);
  if (!funniest) return table_.Click("nightGuessNoIdeaButton");
  table_.Tap(*funniest);
  table_.Click("nightGuessGuessButton");
}

void TableBot::WildNightTurn(local_game::Player& player) {
  for (local_game::Player* partner : table_.manager().nightOrder) {
    if (partner != &player && partner->state().cultNumber == player.state().cultNumber) {
      table_.Tap(*partner);
      return table_.Click("nightGuessSubmitButton");
    }
  }
  table_.Click("nightGuessNoIdeaButton");
}

// A victim is tapped only when markForKill is set, but the result button is pressed either way,
// since the screen has to be left in both cases.
void TableBot::ChooseVictim(const local_game::Player& player) {
  if (table_.manager().state().markForKill) {
    if (local_game::Player* victim = FirstLiving(true, &player)) table_.Tap(*victim);
  }
  table_.Click("cultistsGuessResultButton");
}

// Two living sane players are preferred. With one sane player A, second falls back to the first
// living wild player; with none, second is taken first and then excluded from the search for
// first, so the same player is not tapped twice.
void TableBot::SuddenDeath() {
  local_game::Player* first = FirstLiving(true);
  local_game::Player* second = first ? FirstLiving(true, first) : nullptr;
  if (!second) second = FirstLiving(false);
  if (!first) first = FirstLiving(false, second);
  table_.Click("handshakeButtonUI");
  if (first) table_.Tap(*first);
  if (second) table_.Tap(*second);
}

}  // namespace ww::bench
