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

namespace ww::accounts {
class PlayerRegistration;
}

namespace ww::front_end {

class MainMenu : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "MainMenu";
  static constexpr double kBatterySeconds = 5;
  // How long the loading animation plays before the local game's scene is loaded.
  static constexpr double kLoadingSeconds = 3;
  static constexpr double kOnlinePressSeconds = 0.8;
  // The account loading screen is up before the status check asks the server.
  static constexpr double kOnlineCheckDelaySeconds = 0.1;

  MainMenu(ui::Canvas& canvas, roster::PlayerLibrary& playerLibrary,
           accounts::PlayerRegistration& playerRegistration);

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
  // Holds the button down, waits while its scenery character plays the press, does the effect and
  // lets the button go (unless the scene is changing).
  core::Sequence PressSequence(ui::Button& button, double seconds, std::function<void()> effect);
  core::Sequence SceneLoading();
  // The online button: the press, the account loading screen, and the login status check.
  core::Sequence OnlineGame(ui::Button& button);
  core::Sequence CheckBatteryLevel();

  ui::Canvas& canvas_;
  roster::PlayerLibrary& playerLibrary_;
  accounts::PlayerRegistration& playerRegistration_;
  roster::LoadGame* loadGame_ = nullptr;
  BatteryIndicator battery_;
  ui::Panel& menuCanvas_;
  ui::Panel& mainMenu_;
  ui::Panel& privacyPolicy_;
  ui::Panel& playersLibrary_;
  ui::Panel& newGame_;
  ui::Panel& howToPlay_;
  ui::Panel& feedback_;
  ui::Panel& loadingGameplayBar_;
  ui::Panel& loadingVideo_;
  ui::Panel& scene3d_;
  ui::Label& preferencesDamagedText_;
  ui::Label& loadOptionsMessageText_;
  const text::Localization* localization_ = nullptr;
  bool sceneLoading_ = false;
};

}  // namespace ww::front_end
