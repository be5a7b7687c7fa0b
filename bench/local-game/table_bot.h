// A table of 16 players that plays a local game on a headless App, from the seating to the game
// summary: it presses the buttons the phases offer and taps the tokens they ask for, knowing
// every role. By day it shocks a WILD player on odd days and a SANE one on even days; by night
// the partners find each other and shock SANE players; in the sudden death two players shake
// hands, so every game ends.
#pragma once

#include "local_table.h"

namespace ww::bench {

class TableBot {
 public:
  explicit TableBot(LocalTable& table) : table_(table) {}

  // Plays the opened game to its summary; false when it got stuck on the way.
  bool Play();

 private:
  // One move in whatever phase the table is in; false when no phase asks for anything.
  bool Move();
  void WriteWords();
  void Vote();
  void NightTurn();
  void WildNightTurn(local_game::Player& player);
  void ChooseVictim(const local_game::Player& player);
  void SuddenDeath();
  local_game::Player* FirstLiving(bool sane, const local_game::Player* besides = nullptr) const;

  LocalTable& table_;
};

}  // namespace ww::bench
