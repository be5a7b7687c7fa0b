// Menus, help popups, the three views (table, magnified words, ward) and the battery indicator.
#include <cmath>

#include "local_game/gameplay_day.h"
#include "local_game/gameplay_screens.h"
#include "local_game/seating_table.h"
#include "platform/core/app.h"
#include "platform/services/device.h"

namespace ww::local_game {

// Handles the table screen's menus, help popups, views and battery display. The current view is
// held in two flags, sceneView and magnifiedBool; the view handlers close an open magnified view,
// set which scene objects show, then mark the matching button overlay. The help popups share one
// panel whose two labels are refilled at each opening. Handlers that touch widgets go through
// screens_, so it must exist before they run.
void GameplayManager::QuitButton() { app().LoadScene("MainMenu"); }

// A fresh start of this screen: the seat file seats the same players again.
void GameplayManager::RestartButton() { app().LoadScene("Gameplay"); }

void GameplayManager::ExitButton() { screens_->exitConfirmation.SetActive(true); }

void GameplayManager::CancelButton() { screens_->exitConfirmation.SetActive(false); }

// The arguments are keys handed to Text(), not wording to display. Both labels are filled before
// the panel is shown.
void GameplayManager::ShowPopup(const char* header, const char* content) {
  Screens& s = *screens_;
  s.popupHeader.text = Text(header);
  s.popupContent.text = Text(content);
  s.popup.SetActive(true);
}

void GameplayManager::PlayersPopupButton() {
  ShowPopup("playersPopupHeaderString", "playersPopupContentString");
}

void GameplayManager::OptionsPopupButton() {
  ShowPopup("optionsPopupHeaderString", "optionsPopupContentString");
}

void GameplayManager::VotesPopupButton() { ShowPopup("votesPopupHeaderString", "votesPopupContentString"); }

void GameplayManager::PunishedPopupButton() {
  ShowPopup("punishedPopupHeaderString", "punishedPopupContentString");
}

void GameplayManager::WordRulesPopupButton() {
  ShowPopup("wordRulesPopupHeaderString", "wordRulesPopupContentString");
}

void GameplayManager::ExamplePopupButton() {
  ShowPopup("examplePopupHeaderString", "examplePopupContentString");
}

void GameplayManager::ClosePopupButton() { screens_->popup.SetActive(false); }

void GameplayManager::ShowSceneObjects(bool shown) {
  for (ui::Widget* cover : screens_->showHideSceneObjects) cover->SetActive(shown);
}

// Overlays are compared by address, so at most one of the three ends up active.
void GameplayManager::MarkView(ui::Widget* active) {
  Screens& s = *screens_;
  for (ui::Widget* overlay :
       {&s.zoomWordsButtonOverlay, &s.sceneViewButtonOverlay, &s.normalViewButtonOverlay}) {
    overlay->SetActive(overlay == active);
  }
}

// Leaves sceneView, the scene objects and the button overlays as they are; the callers set those.
void GameplayManager::CloseMagnifiedView() {
  screens_->magnified.SetActive(false);
  if (seating_) seating_->CloseMagnifiedView();
  magnifiedBool = false;
}

void GameplayManager::NormalViewButton() {
  sceneView = false;
  if (magnifiedBool) CloseMagnifiedView();
  ShowSceneObjects(true);
  MarkView(&screens_->normalViewButtonOverlay);
}

// A toggle: a second press brings the normal view back. It works from sceneView, which Magnifier
// clears, so a press while words are magnified leads to the ward view.
void GameplayManager::ShowHide3dSceneButton() {
  sceneView = !sceneView;
  if (magnifiedBool) CloseMagnifiedView();
  ShowSceneObjects(!sceneView);
  MarkView(sceneView ? &screens_->sceneViewButtonOverlay : &screens_->normalViewButtonOverlay);
}

void GameplayManager::Magnifier() {
  sceneView = false;
  Screens& s = *screens_;
  if (magnifiedBool) {
    CloseMagnifiedView();
    // sceneView was cleared above and can no longer tell which view lies beneath, so the table
    // widget's own active flag decides.
    MarkView(s.table.activeSelf ? &s.normalViewButtonOverlay : &s.sceneViewButtonOverlay);
    return;
  }
  magnifiedBool = true;
  ShowSceneObjects(true);
  s.magnified.SetActive(true);
  if (seating_) seating_->OpenMagnifiedView(nightOrder, state_.suddenDeathBool());
  MarkView(&s.zoomWordsButtonOverlay);
}

void GameplayManager::CheckBatteryLevel() {
  const float level = app().Get<services::Device>().BatteryLevel();
  Screens& s = *screens_;
  // A device that has no battery, or will not tell, shows no indicator; nor does the accusation.
  s.batteryIcon.SetActive(level >= 0 && !dayScreen_->accusation.activeSelf);
  if (level < 0) return;
  // The level is a fraction: 0.756 becomes 75.6, rounds to 76 and reads "76%", while the fill
  // takes 0.756 unrounded.
  s.batteryPercentage.text = std::to_string(static_cast<int>(std::lround(level * 100))) + "%";
  s.batteryFill.fillAmount = level;
}

}  // namespace ww::local_game
