// The main menu's add screen: a name, the duplicate and empty-name checks, the photo from the
// camera panel, and the next slot of the library.
#include "roster/add_players.h"

#include <algorithm>

#include "platform/core/app.h"
#include "platform/services/storage.h"
#include "platform/ui/widgets.h"
#include "roster/player_files.h"
#include "roster/player_images.h"
#include "roster/player_library.h"
#include "roster/record_death_sound.h"

namespace ww::roster {

// Drives the main menu's add screen and lends its name and photo handling to the edit screen. Both
// name fields write one working name and both previews show one chosen photo, so the two screens
// share state that must be cleared between uses. Start reads the stored camera choice, and Update
// follows it each frame. SavePlayer checks the name, stores photo and slot, refreshes the library,
// saves the death sound under the same name, and then clears the name and photo.
AddPlayers::AddPlayers(ui::Canvas& canvas, PlayerLibrary& playerLibrary, RecordDeathSound& recordDeathSound)
    : AddScreen(canvas, canvas.Scope("playersLibrary"), "TakePhotoButton"),
      playerLibrary_(playerLibrary),
      recordDeathSound_(recordDeathSound),
      addPlayerScreen_(canvas.Require<ui::Panel>("addPlayerScreen")),
      editPlayerScreen_(canvas.Require<ui::Panel>("editPlayerScreen")),
      playerName_(canvas.Require<ui::InputField>("playerName")),
      playerNameEdit_(canvas.Require<ui::InputField>("editPlayerInputField")),
      image_(canvas.Require<ui::Image>("addPlayerImage")),
      editImage_(canvas.Require<ui::Image>("editPlayerImage")),
      emptyImage_(canvas.Require<ui::Image>("emptyImage")) {}

void AddPlayers::Awake() {
  screen_.OnClick("AddPlayerButton", [this] { AddPlayerButton(); });
  // The add and the edit screen each have their own back and camera buttons.
  screen_.OnEachClick("AddPlayerBackButton", [this] { AddPlayerBackButton(); });
  screen_.OnEachClick("OpenCamera", [this] { OpenCamera(); });
  screen_.OnClick("SavePlayer", [this] { SavePlayer(); });
  screen_.OnClick("SwitchCameraButton", [this] { SwitchCameraButton(); });
  screen_.OnClick("TakePhotoButton", [this] { TakePhotoButton(); });
  BindPhotoButtons();
  playerName_.onValueChanged.push_back([this](const std::string&) { PlayerName(); });
  playerNameEdit_.onValueChanged.push_back([this](const std::string&) { PlayerNameEdit(); });
}

void AddPlayers::Start() {
  // Sets frontCamera from the preferences, which Update then uses to mirror the live view.
  ReadStoredCamera();
  FindServices();
  photoPath.clear();
}

void AddPlayers::Update() {
  FollowStoredCamera();
  for (ui::InputField* field : {&playerName_, &playerNameEdit_}) {
    // A field without a child label is skipped.
    if (ui::Label* placeholder = ui::ChildLabel(*field)) placeholder->SetActive(field->text.empty());
  }
}

void AddPlayers::AddPlayerButton() {
  addPlayerScreen_.SetActive(true);
  // Blanks the add preview alone; the edit preview and the chosen photo are left as they are.
  ShowOn(image_, emptyImage_, nullptr);
  recordDeathSound_.ClearClip();
}

// A photo chosen and left behind would otherwise be saved with the next player edited.
void AddPlayers::AddPlayerBackButton() {
  // One handler serves the back buttons of both screens, so it closes both without asking which
  // was open.
  addPlayerScreen_.SetActive(false);
  editPlayerScreen_.SetActive(false);
  ClearPhoto();
  recordDeathSound_.ClearClip();
  playerNameEdit_.text.clear();
}

void AddPlayers::PlayerName() { nameOfPlayer = playerName_.text; }

// Writes the same working name as PlayerName, so the field edited last decides it.
void AddPlayers::PlayerNameEdit() { nameOfPlayer = playerNameEdit_.text; }

void AddPlayers::ShowPreview(const std::shared_ptr<const ui::Picture>& shown) {
  ShowOn(image_, emptyImage_, shown);
  ShowOn(editImage_, emptyImage_, shown);
}

void AddPlayers::OpenCamera() { OpenStoredCamera(); }

void AddPlayers::SwitchCameraButton() { SwitchStoredCamera(); }

// The shot runs as a sequence because it waits for the end of the frame before reading the camera.
void AddPlayers::TakePhotoButton() { StartSequence(TakeCentredShot(kShotFile, kShotPhotoPath)); }

void AddPlayers::SavePlayer() {
  const auto& names = playerLibrary_.playerNames;
  if (nameOfPlayer.empty()) {
    // The message sequences are the library's own and are started on it, not on this screen.
    playerLibrary_.StartSequence(playerLibrary_.EmptyName());
    return;
  }
  // The name also decides the photo's file name, so this check must come before StorePhoto, which
  // would overwrite the photo of the player who has that name.
  if (std::find(names.begin(), names.end(), nameOfPlayer) != names.end()) {
    playerLibrary_.StartSequence(playerLibrary_.PlayerExists());
    return;
  }
  const std::string photo = StorePhoto();
  // The name's photo path joins the cache even without a photo, holding the preview as it is.
  const auto path = app().Get<services::Storage>().FullPath(PhotoFileName(nameOfPlayer));
  // An empty photo value means that none was chosen or that writing failed; the cache entry is
  // then null even if a picture is in the preview.
  if (PlayerImages* cache = playerImages(); cache && path)
    cache->Put(path->string(), photo.empty() ? nullptr : picture);
  // The new slot is one past the total: with 3 players stored, slot 4 is written and the total
  // becomes 4.
  StoreSlot(playerLibrary_.totalPlayers + 1, photo);
  playerLibrary_.AddPlayer();
  // The recorder needs the name before SaveSound, and the clip is cleared only after it was saved.
  recordDeathSound_.playerName = nameOfPlayer;
  recordDeathSound_.SaveSound();
  recordDeathSound_.ClearClip();
  addPlayerScreen_.SetActive(false);
  ClearPhoto();
  playerName_.text.clear();
  nameOfPlayer.clear();
}

}  // namespace ww::roster
