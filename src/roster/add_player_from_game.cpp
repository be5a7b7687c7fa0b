// Adding a library player from the local game's setup screen.
#include "roster/add_player_from_game.h"

#include <algorithm>

#include "platform/core/app.h"
#include "roster/camera_photo.h"
#include "roster/load_players_from_library.h"
#include "roster/player_images.h"
#include "roster/record_death_sound.h"

namespace ww::roster {

// Runs the setup screen's way of adding a library player, from name and photo to a stored slot.
// Awake binds the buttons, and typing copies the name field into the working name that SavePlayer
// reads. Opening the camera panel sets streamCamera, which makes Update draw the feed until the
// panel or the whole screen is left. SavePlayer stores photo and slot first, then tells the
// seating list and the sound recorder, and clears the working state last because the earlier steps
// still read it.
AddPlayerFromGame::AddPlayerFromGame(ui::Canvas& canvas, LoadPlayersFromLibrary& loadPlayersFromLibrary,
                                     RecordDeathSound& recordDeathSound)
    : AddScreen(canvas, canvas.Scope(), "TakePhoto"),
      loadPlayersFromLibrary_(loadPlayersFromLibrary),
      recordDeathSound_(recordDeathSound),
      addPlayerScreen_(canvas.Require<ui::Panel>("addPlayerScreen")),
      playerName_(canvas.Require<ui::InputField>("playerName")),
      image_(canvas.Require<ui::Image>("addPlayerImage")),
      emptyImage_(canvas.Require<ui::Image>("emptyImage")),
      playerExistsText_(canvas.Require<ui::Label>("playerExistsText")) {}

void AddPlayerFromGame::Awake() {
  canvas_.OnClick("AddPlayerButton", [this] { AddPlayerButton(); });
  canvas_.OnClick("AddPlayerBackButton", [this] { AddPlayerBackButton(); });
  canvas_.OnClick("SavePlayer", [this] { SavePlayer(); });
  canvas_.OnClick("OpenCamera", [this] { OpenCamera(); });
  canvas_.OnClick("SwitchCameraButton", [this] { SwitchCameraButton(); });
  canvas_.OnClick("TakePhoto", [this] { TakePhoto(); });
  BindPhotoButtons();
  playerName_.onValueChanged.push_back([this](const std::string&) { PlayerName(); });
}

void AddPlayerFromGame::Start() {
  // Not kept in the preferences: this screen always opens on the front camera.
  frontCamera = true;
  // A negative x scale mirrors the live view. Update does not derive it from frontCamera, so
  // SwitchCameraButton has to set it again on each change.
  cameraStream_.rect.scale.x = -1;
  FindServices();
}

void AddPlayerFromGame::Update() {
  if (streamCamera) ShowFeed();
}

void AddPlayerFromGame::AddPlayerButton() {
  addPlayerScreen_.SetActive(true);
  // Leaving by the back button does not clear the photo, so one chosen earlier is shown again
  // here.
  ShowPreview(picture);
  recordDeathSound_.ClearClip();
}

// The feed keeps running after a shot while the screen is open; leaving the screen ends it.
void AddPlayerFromGame::AddPlayerBackButton() {
  CameraBackButton();
  addPlayerScreen_.SetActive(false);
  recordDeathSound_.ClearClip();
}

void AddPlayerFromGame::PlayerName() { nameOfPlayer = playerName_.text; }

void AddPlayerFromGame::ShowPreview(const std::shared_ptr<const ui::Picture>& shown) {
  ShowOn(image_, emptyImage_, shown);
}

void AddPlayerFromGame::OpenCamera() {
  kamera_.SetActive(true);
  StartFeed(kScreenWidth, kScreenHeight);
  streamCamera = true;
}

void AddPlayerFromGame::CameraBackButton() {
  // The base hides the panel and stops the feed; clearing the flag then keeps Update from drawing.
  AddScreen::CameraBackButton();
  streamCamera = false;
}

void AddPlayerFromGame::SwitchCameraButton() {
  frontCamera = !frontCamera;
  cameraStream_.rect.scale.x = frontCamera ? -1.0f : 1.0f;
  // StartFeed picks its device from frontCamera, so the flag is flipped before the feed is
  // restarted.
  StopFeed();
  StartFeed(kScreenWidth, kScreenHeight);
}

void AddPlayerFromGame::TakePhoto() {
  const auto frame = LiveFrame();
  if (!frame) return;
  const SquareCrop crop = ScreenSquare(kScreenWidth, kScreenHeight, frame->width, frame->height);
  const codec::Image square = CutSquare(*frame, crop, frontCamera);
  kamera_.SetActive(false);
  // With the default arguments the shot goes to kShotFile and is loaded from there, which fills
  // the preview a little later.
  KeepShot(square);
}

void AddPlayerFromGame::SavePlayer() {
  if (nameOfPlayer.empty()) return;
  const auto& names = loadPlayersFromLibrary_.playerNames;
  // Photo files are named after the player, so a second player of the same name would overwrite
  // the first one's photo.
  if (std::find(names.begin(), names.end(), nameOfPlayer) != names.end()) {
    StartSequence(PlayerExists());
    return;
  }
  // Empty when no photo was chosen or the write failed; the player is still added, with an empty
  // picture value.
  const std::string photo = StorePhoto();
  if (PlayerImages* cache = playerImages(); cache && !photo.empty()) cache->Put(photo, picture);
  // Slots follow on from the total: with 4 players stored, this writes slot 5 and sets the total
  // to 5.
  StoreSlot(loadPlayersFromLibrary_.totalPlayers + 1, photo);
  loadPlayersFromLibrary_.AddPlayer();
  recordDeathSound_.playerName = nameOfPlayer;
  recordDeathSound_.SaveSound();
  recordDeathSound_.ClearClip();
  CameraBackButton();
  addPlayerScreen_.SetActive(false);
  // Also outdates a photo still loading, so it cannot turn up in the next player's preview.
  ClearPhoto();
  playerName_.text.clear();
  nameOfPlayer.clear();
}

core::Sequence AddPlayerFromGame::PlayerExists() {
  playerExistsText_.SetActive(true);
  co_await core::Seconds(kMessageSeconds);
  playerExistsText_.SetActive(false);
}

void AddPlayerFromGame::Reflect(core::Fields& fields) const {
  AddScreen::Reflect(fields);
  fields.Add("streamCamera", streamCamera);
}

}  // namespace ww::roster
