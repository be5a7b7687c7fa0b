// The main menu's buttons, the privacy panel, the battery indicator, the damaged-preferences message
// and the scene-loading sequence.
#include "front_end/main_menu.h"

#include "accounts/player_registration.h"
#include "platform/core/app.h"
#include "platform/services/browser.h"
#include "platform/services/deployment.h"
#include "platform/services/device.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "roster/save_slot.h"

namespace ww::front_end {

MainMenu::MainMenu(ui::Canvas& canvas, roster::PlayerLibrary& playerLibrary,
                   accounts::PlayerRegistration& playerRegistration)
    : canvas_(canvas),
      playerLibrary_(playerLibrary),
      playerRegistration_(playerRegistration),
      battery_(canvas.Require<ui::Panel>("batteryIcon"), canvas.Require<ui::Image>("batteryFill"),
               canvas.Require<ui::Label>("batteryPercentage")),
      menuCanvas_(canvas.Require<ui::Panel>("canvas")),
      mainMenu_(canvas.Require<ui::Panel>("mainMenu")),
      privacyPolicy_(canvas.Require<ui::Panel>("privacyPolicy")),
      playersLibrary_(canvas.Require<ui::Panel>("playersLibrary")),
      newGame_(canvas.Require<ui::Panel>("newGame")),
      howToPlay_(canvas.Require<ui::Panel>("howToPlay")),
      feedback_(canvas.Require<ui::Panel>("feedback")),
      loadingGameplayBar_(canvas.Require<ui::Panel>("loadingGameplayBar")),
      loadingVideo_(canvas.Require<ui::Panel>("loadingVideo")),
      scene3d_(canvas.Require<ui::Panel>("scene3d")),
      preferencesDamagedText_(canvas.Require<ui::Label>("preferencesDamagedText")),
      loadOptionsMessageText_(canvas.Require<ui::Label>("loadOptionsMessageText")) {}

void MainMenu::Awake() {
  BindPanelButtons();
  BindPressedButtons();
  BindLoadButtons();
}

void MainMenu::Start() {
  loadGame_ = app().FindAs<roster::LoadGame>(roster::LoadGame::kObjectName);
  if (!loadGame_) Log("MainMenu: no LoadGame; the load buttons cannot hand over a slot");
  localization_ = app().FindAs<text::Localization>("Localization");
  const auto& prefs = app().Get<services::Prefs>();
  if (!prefs.HasKey("PrivacyPolicyAccepted")) privacyPolicy_.SetActive(true);
  // The library and the choices may have lost entries; the player should know before missing them.
  preferencesDamagedText_.SetActive(prefs.LoadedFromDamagedFile());
  StartSequence(CheckBatteryLevel());
}

// Buttons that switch a panel at once.
void MainMenu::BindPanelButtons() {
  canvas_.OnClick("privacyPolicyButton",
                  [this] { OpenPage(&services::Deployment::privacyPolicyUrl, "privacy policy"); });
  canvas_.OnClick("termsButton", [this] { OpenPage(&services::Deployment::termsUrl, "terms"); });
  canvas_.OnClick("agreeButton", [this] {
    app().Get<services::Prefs>().SetInt("PrivacyPolicyAccepted", 1);
    privacyPolicy_.SetActive(false);
  });
  canvas_.OnClick("dontAgreeButton", [this] { app().Quit(); });
  canvas_.OnClick("exitButton", [this] { app().Quit(); });
  canvas_.OnClick("newGameBackButton", [this] {
    newGame_.SetActive(false);
    mainMenu_.SetActive(true);
  });
  canvas_.OnClick("playersLibraryBackButton", [this] {
    scene3d_.SetActive(true);
    playersLibrary_.SetActive(false);
    playerLibrary_.SetupMainMenuPlayers();
  });
  ShowOnClick("settingsButton", "settings", true);
  ShowOnClick("settingsBackButton", "settings", false);
  canvas_.OnClick("loadGameButton", [this] {
    loadOptionsMessageText_.SetActive(false);
    canvas_.Require<ui::Panel>("loadOptions").SetActive(true);
  });
  ShowOnClick("loadBackButton", "loadOptions", false);
  ShowOnClick("HowToPlayBackButton", "howToPlay", false);
  ShowOnClick("FeedbackBackButton", "feedback", false);
  ShowOnClick("ExitMenuButton", "exitMenu", true);
  ShowOnClick("ExitCancelButton", "exitMenu", false);
}

// Buttons whose scenery character plays the press before their panel opens.
void MainMenu::BindPressedButtons() {
  const auto press = [this](const char* name, double seconds, std::function<void()> effect) {
    ui::Button& button = canvas_.Require<ui::Button>(name);
    canvas_.OnClick(
        name, [this, &button, seconds, effect] { StartSequence(PressSequence(button, seconds, effect)); });
  };
  press("newGameButton", 1, [this] {
    newGame_.SetActive(true);
    mainMenu_.SetActive(false);
  });
  press("localGameButton", 0.8, [this] {
    ClearLoad();
    StartSequence(SceneLoading());
  });
  ui::Button& online = canvas_.Require<ui::Button>("onlineGameButton");
  canvas_.OnClick("onlineGameButton", [this, &online] { StartSequence(OnlineGame(online)); });
  press("playersLibraryButton", 1, [this] {
    playersLibrary_.SetActive(true);
    scene3d_.SetActive(false);
  });
  press("howToPlayButton", 1, [this] { howToPlay_.SetActive(true); });
  press("feedbackButton", 1, [this] { feedback_.SetActive(true); });
}

void MainMenu::BindLoadButtons() {
  canvas_.OnClick("LoadSaveButton", [this] { LoadSavedGame(false); });
  canvas_.OnClick("LoadAutosaveButton", [this] { LoadSavedGame(true); });
  canvas_.OnClick("restartButton", [this] {
    ClearLoad();
    loadingGameplayBar_.SetActive(true);
    StartSequence(SceneLoading());
  });
}

void MainMenu::ShowOnClick(const char* button, const char* panel, bool shown) {
  ui::Panel& target = canvas_.Require<ui::Panel>(panel);
  canvas_.OnClick(button, [&target, shown] { target.SetActive(shown); });
}

// Only a web address goes to the system browser, so a mistyped setting never opens a local file.
void MainMenu::OpenPage(std::string services::Deployment::*address, std::string_view what) {
  const auto* deployment = app().services().Find<services::Deployment>();
  const std::string url = deployment ? deployment->*address : std::string();
  auto* browser = app().services().Find<services::Browser>();
  if (!browser || (!url.starts_with("https://") && !url.starts_with("http://"))) {
    Log("no web address is set for the " + std::string(what) + " page");
    return;
  }
  browser->Open(url);
}

void MainMenu::ClearLoad() {
  if (loadGame_) loadGame_->load = false;
}

// A slot that is missing or cannot be read is named in the load panel, which stays open; what
// only the table can judge (a slot saved at another table) the local game checks itself.
void MainMenu::LoadSavedGame(bool autosave) {
  const char* file = roster::SlotFile(autosave);
  const auto text = app().Get<services::Storage>().Read(file);
  const char* refusal = nullptr;
  if (!text) {
    refusal = "loadMissingString";
  } else if (const roster::SlotRead read = roster::ReadSlot(*text); !read.slot || !read.error.empty()) {
    refusal = "loadDamagedString";
  }
  if (refusal) {
    Log(std::string(file) + (text ? " cannot be read" : " holds no saved game") + "; the load panel says so");
    loadOptionsMessageText_.text = localization_ ? localization_->Text(refusal) : std::string();
    loadOptionsMessageText_.SetActive(true);
    return;
  }
  if (loadGame_) {
    loadGame_->load = true;
    loadGame_->autosave = autosave;
  }
  app().LoadScene(1);
}

// The button stays in sight, held down and deaf, until its press has played: the player sees at
// once that it took, and cannot press it twice.
core::Sequence MainMenu::PressSequence(ui::Button& button, double seconds, std::function<void()> effect) {
  button.interactable = false;
  button.pressed = true;
  co_await core::Seconds(seconds);
  effect();
  if (sceneLoading_) co_return;
  button.pressed = false;
  button.interactable = true;
}

// A looping animation stands in for the loading video while the local game's scene is prepared.
core::Sequence MainMenu::SceneLoading() {
  sceneLoading_ = true;
  menuCanvas_.SetActive(false);
  loadingVideo_.SetActive(true);
  co_await core::Seconds(kLoadingSeconds);
  app().LoadScene(1);
}

// Held down like the other pressed buttons until the account check starts.
core::Sequence MainMenu::OnlineGame(ui::Button& button) {
  button.interactable = false;
  button.pressed = true;
  co_await core::Seconds(kOnlinePressSeconds);
  playerRegistration_.StartSequence(playerRegistration_.LoadingAnimation());
  co_await core::Seconds(kOnlineCheckDelaySeconds);
  button.pressed = false;
  button.interactable = true;
  playerRegistration_.CheckLoginStatus();
}

core::Sequence MainMenu::CheckBatteryLevel() {
  while (true) {
    battery_.Show(app().Get<services::Device>().BatteryLevel());
    co_await core::Seconds(kBatterySeconds);
  }
}

void MainMenu::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("sceneLoading", sceneLoading_);
}

}  // namespace ww::front_end
