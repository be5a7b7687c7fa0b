// The rules' bot playing the local game through its widgets: each of its moves, chosen on the
// controller's game state, becomes the presses and taps a table would make for it.
#pragma once

#include "local_table.h"
#include "rules/bot.h"

namespace ww::bench {

class WidgetGame {
 public:
  WidgetGame(LocalTable& table, rules::Bot& bot) : table_(table), bot_(bot) {}

  // Plays the opened game from its start button to its summary; false when it got stuck.
  bool Play();

 private:
  void Do(const rules::BotMove& move);
  void Confirm();
  void DayVote(const rules::BotMove& move);
  void Accusation(const rules::BotMove& move);
  void NightTurn(rules::PlayerIndex pick, rules::PlayerIndex second);
  void SuddenDeath(const rules::BotMove& move);
  void Tap(rules::PlayerIndex player);
  const rules::GameState& game() const { return table_.manager().state(); }

  LocalTable& table_;
  rules::Bot& bot_;
};

}  // namespace ww::bench
