// A table of 16 players that plays a local game on a headless App, from the seating to the game
// summary: it presses the buttons the phases offer and taps the tokens they ask for.
#pragma once

#include <filesystem>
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

  // Opens the local game and plays it to the summary; false when it got stuck on the way.
  bool PlayGame();
  int frames() const { return frames_; }

 private:
  bool Open();
  void Frame();
  void Click(const std::string& button);
  void Tap(local_game::Player& player);
  bool Meeting();

  core::App& app_;
  local_game::GameplayManager* manager_ = nullptr;
  ui::Canvas* canvas_ = nullptr;
  int frames_ = 0;
};

}  // namespace ww::bench
