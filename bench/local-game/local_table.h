// A table of 16 players on one headless App, for the benchmarks that play the local game through
// its widgets: the device's data folder holds the library, the seat file, the texts and the word
// list, and the network is offline. It opens the local game seated and ready to start, and presses
// buttons and taps tokens as a player would.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/support/temp_folder.h"
#include "local_game/gameplay_manager.h"
#include "platform/core/app.h"
#include "platform/ui/canvas.h"

namespace ww::bench {

class LocalTable {
 public:
  static constexpr int kPlayers = 16;
  static constexpr int kTeams = 3;
  // The dictionary position of "English - Extended dictionary".
  static constexpr int kEnglishExtended = 15;
  static constexpr const char* kWordList = "English - Extended dictionary";

  explicit LocalTable(const std::filesystem::path& sourceDir);

  core::App& app() { return app_; }
  // Sets an option of the setup screen before the next Open.
  void SetOption(const char* key, int value);
  // Opens the local game, seated and ready to start; false when it did not get there.
  bool Open();
  local_game::GameplayManager& manager() const { return *manager_; }

  void Frame();
  int frames() const { return frames_; }
  // A widget of the scene's layout, looked up once per scene: a lookup walks the whole tree.
  ui::Widget* Widget(const char* name);
  bool Shown(const char* name);
  // Presses and releases a button in one frame; Click looks widgets up once, ClickMade looks up
  // widgets that a phase makes and takes away (the accusation's vote buttons).
  void Click(const char* button);
  void ClickMade(const std::string& button);
  void Tap(local_game::Player& player);

 private:
  void Press(ui::Widget& widget);

  TempFolder data_;
  core::App app_;
  local_game::GameplayManager* manager_ = nullptr;
  ui::Canvas* canvas_ = nullptr;
  std::map<std::string, ui::Widget*, std::less<>> widgets_;
  int frames_ = 0;
};

}  // namespace ww::bench
