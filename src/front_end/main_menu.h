// The main menu: its panels and buttons with their press sequences, the privacy panel, the battery
// indicator, the message about a damaged preferences file, the load hand-over and the way into the
// local game.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "front_end/battery_indicator.h"
#include "platform/core/behaviour.h"
#include "platform/services/deployment.h"
#include "platform/ui/canvas.h"
#include "roster/load_game.h"
#include "roster/player_library.h"
#include "text/localization.h"

namespace ww::front_end {

class MainMenu : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "MainMenu";
  static constexpr double kBatterySeconds = 5;
  // How long the loading animation plays before the local game's scene is loaded.
  static constexpr double kLoadingSeconds = 3;

  MainMenu(ui::Canvas& canvas, roster::PlayerLibrary& playerLibrary);

  void Awake() override;
  void Start() override;

  void Reflect(core::Fields& fields) const override;

 private:
  void BindPanelButtons();
  void BindPressedButtons();
  void BindLoadButtons();
  void ShowOnClick(const char* button, const char* panel, bool shown);
  void OpenPage(std::string services::Deployment::*address, std::string_view what);
  void LoadSavedGame(bool autosave);
  void ClearLoad();
  // Hides the button, waits while its scenery character plays the press, does the effect and
  // shows the button again (unless the scene is changing).
  core::Sequence PressSequence(ui::Button& button, double seconds, std::function<void()> effect);
  core::Sequence SceneLoading();
  core::Sequence CheckBatteryLevel();

  ui::Canvas& canvas_;
  roster::PlayerLibrary& playerLibrary_;
  roster::LoadGame* loadGame_ = nullptr;
  BatteryIndicator battery_;
  ui::Panel& menuCanvas_;
  ui::Panel& mainMenu_;
  ui::Panel& privacyPolicy_;
  ui::Panel& playersLibrary_;
  ui::Panel& newGame_;
  ui::Panel& howToPlay_;
  ui::Panel& feedback_;
  ui::Panel& onlineComingSoon_;
  ui::Panel& loadingGameplayBar_;
  ui::Panel& loadingVideo_;
  ui::Panel& scene3d_;
  ui::Label& preferencesDamagedText_;
  ui::Label& loadOptionsMessageText_;
  const text::Localization* localization_ = nullptr;
  bool sceneLoading_ = false;
};

}  // namespace ww::front_end
