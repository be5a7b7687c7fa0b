// A table of 16 players that plays a local game on a headless App, from the seating to the game
// summary: it presses the buttons the phases offer and taps the tokens they ask for, knowing
// every role. By day it shocks a WILD player on odd days and a SANE one on even days; by night
// the partners find each other and shock SANE players; in the sudden death two players shake
// hands, so every game ends.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "local_game/gameplay_manager.h"
#include "platform/core/app.h"
#include "platform/ui/canvas.h"

namespace ww::bench {

class TableBot {
 public:
  static constexpr int kPlayers = 16;
  static constexpr int kTeams = 3;
  // The dictionary position of "English - Extended dictionary".
  static constexpr int kEnglishExtended = 15;

  // Prepares the device's data folder: the library of 16 players seated by the seat file, the
  // texts and the word list already downloaded.
  TableBot(core::App& app, const std::filesystem::path& sourceDir);

  // Opens the local game, seated and ready to start.
  bool Open();
  // Plays the opened game to its summary; false when it got stuck on the way.
  bool Play();
  int frames() const { return frames_; }

 private:
  // One move in whatever phase the table is in; false when no phase asks for anything.
  bool Move();
  void Frame();
  ui::Widget* Widget(const char* name);
  bool Shown(const char* name);
  void Click(const char* button);
  void Tap(local_game::Player& player);
  void WriteWords();
  void Vote();
  void NightTurn();
  void WildNightTurn(local_game::Player& player);
  void ChooseVictim(const local_game::Player& player);
  void SuddenDeath();
  local_game::Player* FirstLiving(bool sane, const local_game::Player* besides = nullptr) const;

  core::App& app_;
  local_game::GameplayManager* manager_ = nullptr;
  ui::Canvas* canvas_ = nullptr;
  std::map<std::string, ui::Widget*, std::less<>> widgets_;
  int frames_ = 0;
};

}  // namespace ww::bench
