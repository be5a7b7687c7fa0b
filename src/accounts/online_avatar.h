// The online avatar editor: the account's picture from the in-app camera or the gallery, the death
// sound recorded by holding a button, and the avatar name, kept here until the account screens
// upload them. Its buttons share their names with the library's add screen, so it binds only the
// widgets of its own panel.
#pragma once

#include <memory>
#include <string>

#include "platform/services/audio.h"
#include "roster/add_screen.h"

namespace ww::roster {
class RecordDeathSound;
}

namespace ww::accounts {

class LobbyPlayer;

class OnlineAvatar : public roster::AddScreen {
 public:
  static constexpr const char* kObjectName = "OnlineAvatar";
  static constexpr const char* kFolder = "/Online";

  OnlineAvatar(ui::Canvas& canvas, roster::RecordDeathSound& recordDeathSound);

  void Awake() override;
  void Start() override;
  // Mirrors the live view for the front camera and follows the feed.
  void Update() override;

  // Shows the editor over `from` with the record's picture and name. A forced editor (an account
  // without a name) offers no way back until an avatar is saved.
  void Open(ui::Widget& from, bool forced);
  // Hides the editor and shows again the panel it was opened from.
  void Close();
  bool IsOpen() const;

  void OpenCamera();
  void SwitchCameraButton();
  // The shot, taken at the end of the frame: the centred square, kept as "/Online/<user_id>.jpg".
  void TakePhotoButton();
  // The editor's clip: a downloaded death sound, or none (a new account).
  void SetDeathSound(std::shared_ptr<const services::AudioClip> clip);
  void ClearDeathSound();

  const std::string& AvatarName() const { return avatarNameInputField_.text; }
  void SetAvatarName(const std::string& name) { avatarNameInputField_.text = name; }
  // The recorded clip, or null.
  std::shared_ptr<const services::AudioClip> deathSound() const;
  // Shows a picture, or the placeholder for null, as the editor's picture, leaving imageBytes alone.
  void ShowPicture(std::shared_ptr<const ui::Picture> shown);

  std::string deathSoundBytes;  // WAV

  void Reflect(core::Fields& fields) const override;

 protected:
  void ShowPreview(const std::shared_ptr<const ui::Picture>& shown) override;

 private:
  // Writes the released recording as "<user_id>.wav" and keeps its bytes for the upload.
  void KeepRecording();
  const std::string& UserId() const;

  roster::RecordDeathSound& recordDeathSound_;
  LobbyPlayer* lobbyPlayer_ = nullptr;
  ui::Panel& avatarScreen_;
  ui::Button& backButton_;
  ui::Button& exitButton_;
  ui::Image& image_;
  ui::Image& emptyImage_;
  ui::InputField& avatarNameInputField_;
  ui::Widget* openedFrom_ = nullptr;
};

}  // namespace ww::accounts
