// The avatar editor's picture, camera, recording and name.
#include "accounts/online_avatar.h"

#include "accounts/lobby_player.h"
#include "platform/core/app.h"
#include "platform/services/storage.h"
#include "roster/player_files.h"
#include "roster/record_death_sound.h"

namespace ww::accounts {

// Edits an account's avatar in memory: Open copies the name and picture from the LobbyPlayer
// record into the widgets, and photos and recordings then change what the editor holds. Saving
// reads that state from outside: empty imageBytes or deathSoundBytes mean there is nothing new to
// upload, so code that shows stored media must leave them empty. The record is looked up in Start,
// and its user id names the photo and sound files. Close ends the camera view and returns to the
// panel given to Open.
OnlineAvatar::OnlineAvatar(ui::Canvas& canvas, roster::RecordDeathSound& recordDeathSound)
    : AddScreen(canvas, canvas.Scope("avatarScreen"), "TakePhotoButton"),
      recordDeathSound_(recordDeathSound),
      avatarScreen_(canvas.Require<ui::Panel>("avatarScreen")),
      backButton_(screen_.Require<ui::Button>("avatarScreenBackButton")),
      exitButton_(screen_.Require<ui::Button>("ExitOnlineButton")),
      image_(screen_.Require<ui::Image>("avatarImage")),
      emptyImage_(canvas.Require<ui::Image>("emptyImage")),
      avatarNameInputField_(screen_.Require<ui::InputField>("avatarNameInputField")) {}

void OnlineAvatar::Awake() {
  screen_.OnClick("OpenCamera", [this] { OpenCamera(); });
  screen_.OnClick("SwitchCameraButton", [this] { SwitchCameraButton(); });
  screen_.OnClick("TakePhotoButton", [this] { TakePhotoButton(); });
  screen_.OnClick("avatarScreenBackButton", [this] { Close(); });
  BindPhotoButtons();
  recordDeathSound_.onRecorded = [this] { KeepRecording(); };
}

void OnlineAvatar::Start() {
  // The folder has to exist before the first shot is stored under it.
  app().Get<services::Storage>().CreateDirectory(kFolder);
  ReadStoredCamera();
  lobbyPlayer_ = app().FindAs<LobbyPlayer>(LobbyPlayer::kObjectName);
  if (!lobbyPlayer_) Log("OnlineAvatar: no LobbyPlayer; the editor has no account to name its files after");
}

void OnlineAvatar::Update() { FollowStoredCamera(); }

const std::string& OnlineAvatar::UserId() const {
  // The function returns a reference, so the empty id needs static storage; a local string would
  // be gone on return.
  static const std::string kNone;
  return lobbyPlayer_ ? lobbyPlayer_->user_id : kNone;
}

void OnlineAvatar::Open(ui::Widget& from, bool forced) {
  // Only the address is kept, so the panel must outlive the editor's use of it. Close shows it
  // again; hiding it is not done here.
  openedFrom_ = &from;
  if (lobbyPlayer_) {
    avatarNameInputField_.text = lobbyPlayer_->avatarName;
    ShowPicture(lobbyPlayer_->avatarPicture);
  }
  // What shows is the record's picture: nothing new is chosen yet.
  imageBytes.clear();
  photoPath.clear();
  backButton_.SetActive(!forced);
  exitButton_.SetActive(!forced);
  avatarScreen_.SetActive(true);
}

void OnlineAvatar::Close() {
  CameraBackButton();
  avatarScreen_.SetActive(false);
  backButton_.SetActive(true);
  exitButton_.SetActive(true);
  if (openedFrom_) openedFrom_->SetActive(true);
}

bool OnlineAvatar::IsOpen() const { return avatarScreen_.activeSelf; }

void OnlineAvatar::ShowPicture(std::shared_ptr<const ui::Picture> shown) {
  // Saving reads this member, while ShowPreview changes only the widgets. The move empties the
  // parameter, hence the member is passed on.
  picture = std::move(shown);
  ShowPreview(picture);
}

void OnlineAvatar::ShowPreview(const std::shared_ptr<const ui::Picture>& shown) {
  ShowOn(image_, emptyImage_, shown);
}

void OnlineAvatar::OpenCamera() { OpenStoredCamera(); }

void OnlineAvatar::SwitchCameraButton() { SwitchStoredCamera(); }

void OnlineAvatar::TakePhotoButton() {
  const std::string file = std::string(kFolder) + "/" + roster::PlayerFileStem(UserId()) + ".jpg";
  StartSequence(TakeCentredShot(file, file));
}

void OnlineAvatar::KeepRecording() {
  // The id is set before saving so that the file is written under the name the read below uses. If
  // the read fails, the bytes become empty and no sound is uploaded.
  recordDeathSound_.playerName = UserId();
  recordDeathSound_.SaveSound();
  const auto bytes = app().Get<services::Storage>().Read(roster::SoundFileName(UserId()));
  deathSoundBytes = bytes.value_or("");
}

std::shared_ptr<const services::AudioClip> OnlineAvatar::deathSound() const {
  return recordDeathSound_.deathSound;
}

// The stored sound is nothing to upload: only a new recording fills deathSoundBytes again.
void OnlineAvatar::SetDeathSound(std::shared_ptr<const services::AudioClip> clip) {
  // Clearing has to come first: done after the assignment, it would drop the new clip too.
  ClearDeathSound();
  recordDeathSound_.deathSound = std::move(clip);
}

void OnlineAvatar::ClearDeathSound() {
  recordDeathSound_.ClearClip();
  deathSoundBytes.clear();
}

void OnlineAvatar::Reflect(core::Fields& fields) const {
  AddScreen::Reflect(fields);
  const auto clip = deathSound();
  fields.Add("avatarName", AvatarName())
      .Add("hasDeathSound", clip != nullptr)
      .Add("hasDeathSoundBytes", !deathSoundBytes.empty())
      .Add("deathSoundSeconds", clip ? clip->Length() : 0.0)
      .Add("previewPlaying", recordDeathSound_.previewSound && recordDeathSound_.previewSound->IsPlaying());
}

}  // namespace ww::accounts
