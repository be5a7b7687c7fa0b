// Saving the avatar: the name first, then the picture and the death sound, each upload's progress
// on the editor's bar. A refused name stops the save; a failed upload is told and the save goes on.
#include <cmath>

#include "accounts/avatar_store.h"
#include "accounts/lobby_player.h"
#include "accounts/online_avatar.h"
#include "accounts/player_registration.h"
#include "platform/core/app.h"

namespace ww::accounts {

core::Sequence PlayerRegistration::SaveAvatar() {
  const std::string name = onlineAvatar_.AvatarName();
  if (name.empty()) {
    InfoText("Avatar name cannot be empty");
    co_return;
  }
  services::MultipartForm form = AccountForm();
  form.Add("nickname", name);
  Reply reply;
  co_await Send("saveavatar.php", std::move(form), reply,
                [this](float done) { ShowUpload("Saving the name", done); });
  if (!reply.ok) {
    HideUpload();
    InfoText(reply.text);
    co_return;
  }
  co_await UploadPicture();
  co_await UploadDeathSound();
  HideUpload();
  lobbyPlayer_->avatarName = name;
  usernameText_.text = name;
  onlineAvatar_.Close();
}

// The placeholder uploads nothing and becomes the record's picture; an unchanged picture uploads
// nothing either.
core::Sequence PlayerRegistration::UploadPicture() {
  const auto shown = onlineAvatar_.picture;
  if (!shown) {
    lobbyPlayer_->avatarPicture = nullptr;
    ShowPicture(nullptr);
    co_return;
  }
  if (onlineAvatar_.imageBytes.empty()) co_return;
  const MediaUpload upload{"saveavatarpicture.php", "avatarPicture", "picture", ".jpg", "image/jpeg",
                           "Uploading the picture"};
  bool saved = false;
  co_await Upload(upload, onlineAvatar_.imageBytes, saved);
  if (!saved) co_return;
  lobbyPlayer_->avatarPicture = shown;
  avatarStore_->Keep(lobbyPlayer_->user_id, shown);
  ShowPicture(shown);
}

core::Sequence PlayerRegistration::UploadDeathSound() {
  const auto clip = onlineAvatar_.deathSound();
  if (!clip || onlineAvatar_.deathSoundBytes.empty()) co_return;
  const MediaUpload upload{"saveavatardeathsound.php", "avatarDeathSound", "deathSound", ".wav", "audio/wav",
                           "Uploading the death sound"};
  bool saved = false;
  co_await Upload(upload, onlineAvatar_.deathSoundBytes, saved);
  if (saved) lobbyPlayer_->avatarDeathSound = clip;
}

// The file goes under the unpadded identifier, the padded one beside it as the store names it.
core::Sequence PlayerRegistration::Upload(const MediaUpload& upload, const std::string& bytes, bool& saved) {
  const std::string& userId = lobbyPlayer_->user_id;
  services::MultipartForm form = AccountForm();
  form.Add(upload.paddedField, AvatarStore::PaddedId(userId))
      .Add("deviceID", DeviceId())
      .AddFile(upload.fileField, userId + upload.extension, bytes, upload.contentType);
  Reply reply;
  co_await Send(upload.script, std::move(form), reply,
                [this, &upload](float done) { ShowUpload(upload.what, done); });
  saved = reply.ok;
  if (!reply.ok) {
    InfoText(reply.text);
    co_return;
  }
  Log(reply.text);
}

void PlayerRegistration::ShowUpload(const std::string& what, float progress) {
  avatarUploadFill_.fillAmount = progress;
  avatarUploadText_.text = what + " " + std::to_string(static_cast<int>(std::lround(progress * 100))) + "%";
  avatarUploadText_.SetActive(true);
  avatarUploadBar_.SetActive(true);
}

void PlayerRegistration::HideUpload() {
  avatarUploadText_.SetActive(false);
  avatarUploadBar_.SetActive(false);
}

}  // namespace ww::accounts
