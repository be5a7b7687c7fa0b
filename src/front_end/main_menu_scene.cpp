// The main-menu scene's objects, in the order they depend on each other.
#include "front_end/main_menu_scene.h"

#include "accounts/avatar_store.h"
#include "accounts/lobby_player.h"
#include "accounts/online_avatar.h"
#include "accounts/player_registration.h"
#include "front_end/feedback_form.h"
#include "front_end/ignore_ui_raycast_when_inactive.h"
#include "front_end/loading_animation.h"
#include "front_end/main_menu.h"
#include "front_end/settings.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field_select_all.h"
#include "roster/add_players.h"
#include "roster/load_game.h"
#include "roster/player_images.h"
#include "roster/player_library.h"
#include "roster/record_death_sound.h"
#include "text/localization.h"

namespace ww::front_end {

// Fills the scene by adding its objects one after another and wiring them through constructor
// arguments. The canvas takes its layout first, because the later constructors and the Require
// calls look widgets up in it by name. References returned by the early Add calls are then handed
// on: the recorder goes into the library, and the library and the registration go into the menu.
// An object can therefore move up the list only as far as the last thing it is given.
void BuildMainMenuScene(core::Scene& scene, const std::filesystem::path& layout) {
  auto& canvas = scene.Add<ui::Canvas>(ui::Canvas::kObjectName);
  canvas.AddLayout(ui::Layout::Load(layout, scene.app()));
  auto& localization = scene.Add<text::Localization>(text::Localization::kObjectName, canvas);
  scene.Add<roster::LoadGame>(roster::LoadGame::kObjectName);
  scene.Add<roster::PlayerImages>(roster::PlayerImages::kObjectName);
  auto& recorder = scene.Add<roster::RecordDeathSound>(roster::RecordDeathSound::kObjectName,
                                                       canvas.Scope("playersLibrary"), &localization);
  auto& library =
      scene.Add<roster::PlayerLibrary>(roster::PlayerLibrary::kObjectName, canvas, localization, recorder);
  scene.Add<roster::AddPlayers>(roster::AddPlayers::kObjectName, canvas, library, recorder);
  scene.Add<Settings>(Settings::kObjectName, canvas, localization);
  scene.Add<accounts::LobbyPlayer>(accounts::LobbyPlayer::kObjectName);
  scene.Add<accounts::AvatarStore>(accounts::AvatarStore::kObjectName);
  // A second object of the same class needs its own object name, its own canvas scope and its own
  // record button. The online avatar gets this one, while the library and the add-players screen
  // share the first.
  auto& onlineRecorder = scene.Add<roster::RecordDeathSound>(
      "OnlineRecordDeathSound", canvas.Scope("avatarScreen"), &localization, "recordDeathSoundOnlineButton");
  auto& onlineAvatar =
      scene.Add<accounts::OnlineAvatar>(accounts::OnlineAvatar::kObjectName, canvas, onlineRecorder);
  auto& registration = scene.Add<accounts::PlayerRegistration>(accounts::PlayerRegistration::kObjectName,
                                                               canvas, onlineAvatar);
  scene.Add<MainMenu>(MainMenu::kObjectName, canvas, library, registration);
  scene.Add<FeedbackForm>(FeedbackForm::kObjectName, canvas, localization);
  scene.Add<LoadingAnimation>("LoadingAnimation", canvas.Require<ui::Panel>("loadingSpinner"));
  scene.Add<IgnoreUiRaycastWhenInactive>("loadingScreenRaycast", canvas.Require<ui::Panel>("loadingScreen"));
  // Each field gets its own component, named after it: "playerName" gives "playerNameSelectAll".
  for (const char* field : {"playerName", "editPlayerInputField"}) {
    scene.Add<ui::InputFieldSelectAll>(std::string(field) + "SelectAll",
                                       canvas.Require<ui::InputField>(field));
  }
}

}  // namespace ww::front_end
