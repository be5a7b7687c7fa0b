// The widgets of the sudden death and the game summary, bound once by name.
#pragma once

#include "local_game/gameplay_manager.h"

namespace ww::local_game {

struct GameplayManager::EndgameScreen {
  explicit EndgameScreen(ui::Canvas& canvas);

  ui::Widget& suddenDeath;
  ui::Label& suddenDeathText;
  // The table's action buttons and their copies beside the magnified row.
  ui::Button& handshakeButtonUI;
  ui::Button& panicButtonUI;
  ui::Button& magnifyHandshakeButtonUI;
  ui::Button& magnifyPanicButtonUI;
  ui::Widget& magnifyDayVoteButtons;
  ui::Widget& magnifySuddenDeathButtons;
  ui::Widget& gameSummary;
  ui::Label& outcomeText;
  // The phase panels the sudden death and the summary take the place of.
  ui::Widget& voting;
  ui::Widget& voteSummary;
  ui::Widget& cultistsGuessSummary;
  ui::Widget& nightGuessCultResponse;
  ui::Widget& playerMeeting;
  ui::Widget& nightGuess;
};

}  // namespace ww::local_game
