// The account screens of the main menu: the log-in and registration screen, the account settings of
// the online area, the message line, the loading screen of the online button, and the flows that
// talk to the content server's account scripts and fill the player record.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "accounts/account_rules.h"
#include "platform/core/behaviour.h"
#include "platform/services/http.h"
#include "platform/ui/canvas.h"

namespace ww::accounts {

class AvatarStore;
class LobbyPlayer;
class OnlineAvatar;

class PlayerRegistration : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "PlayerRegistration";
  static constexpr double kMessageSeconds = 3;
  static constexpr double kLoadingSeconds = 3;
  static constexpr int kTestProfiles = 8;

  PlayerRegistration(ui::Canvas& canvas, OnlineAvatar& onlineAvatar);

  void Awake() override;
  void Start() override;

  // The online button's loading screen: the menu hidden and the loading animation shown for at
  // least kLoadingSeconds, until the online area may be shown.
  core::Sequence LoadingAnimation();
  // Each flow ignores a start while it runs already, so that a second press during a slow reply
  // sends nothing more.
  void CheckLoginStatus();
  void RegisterPlayer();
  void LogIn();
  void EmailConnect();
  void ChangeEmail();
  void ChangePassword();
  void LogOut();
  void SaveAvatarButton();
  void EditAvatarButton();
  void ExitOnlineButton();
  // Where the online area opens; the account settings until there is a lobby.
  void ShowOnlineArea();
  // The message line: the message shows for kMessageSeconds, unless a later one replaces it.
  void InfoText(std::string message);
  void SelectOnlinePlayer(int profile);

  std::string serverLink;
  bool gameReadyToLoad = false;
  bool imageLoaded = false;

  void Reflect(core::Fields& fields) const override;

 private:
  enum Flow {
    kStatus,
    kRegister,
    kLogIn,
    kEmailConnect,
    kChangeEmail,
    kChangePassword,
    kLogOut,
    kSave,
    kFlows
  };
  using Body = core::Sequence (PlayerRegistration::*)();

  // A reply of an account script: the body, or what the player reads of the failure.
  struct Reply {
    bool ok = false;
    std::string text;
  };

  void Run(Flow flow, Body body);
  core::Sequence Guarded(Flow flow, Body body);
  // Posts to the script, with the device's identifier added last unless the form has it already
  // (the uploads send their file after it); `progress` (optional) sees the transfer's share done
  // every frame while it runs.
  core::Sequence Send(std::string script, services::MultipartForm form, Reply& reply,
                      std::function<void(float)> progress = {});
  services::MultipartForm AccountForm() const;
  std::string DeviceId() const;

  core::Sequence LoginStatusFlow();
  void FillRecord(const LoginStatus& status);
  void ShowEmailForms(const std::optional<std::string>& email);
  core::Sequence LoadAvatarPicture();
  core::Sequence LoadAvatarDeathSound();
  core::Sequence RegisterFlow();
  void StartAccount(const std::string& userId, const std::string& nickname);
  core::Sequence LogInFlow();
  core::Sequence EmailConnectFlow();
  core::Sequence ChangeEmailFlow();
  core::Sequence ChangePasswordFlow();
  core::Sequence LogOutFlow();
  core::Sequence SaveAvatar();
  // An avatar file's upload: its script, form fields and what the progress line calls it.
  struct MediaUpload {
    const char* script;
    const char* paddedField;
    const char* fileField;
    const char* extension;
    const char* contentType;
    const char* what;
  };
  core::Sequence UploadPicture();
  core::Sequence UploadDeathSound();
  core::Sequence Upload(const MediaUpload& upload, const std::string& bytes, bool& saved);
  void ShowUpload(const std::string& what, float progress);
  void HideUpload();
  void ShowPicture(const std::shared_ptr<const ui::Picture>& picture);
  core::Sequence HideMessage(std::uint64_t shown);

  ui::Canvas& canvas_;
  OnlineAvatar& onlineAvatar_;
  LobbyPlayer* lobbyPlayer_ = nullptr;
  AvatarStore* avatarStore_ = nullptr;
  ui::Panel& menuCanvas_;
  ui::Panel& loadingVideo_;
  ui::Panel& newGame_;
  ui::Panel& userLogin_;
  ui::Panel& userLoggedIn_;
  ui::Panel& emailConnect_;
  ui::Panel& emailChange_;
  ui::Panel& passwordChange_;
  ui::Panel& testing_;
  ui::Label& usernameText_;
  ui::Label& infoText_;
  ui::Image& onlinePicture_;
  ui::Image& emptyImage_;
  ui::Panel& avatarUploadBar_;
  ui::Image& avatarUploadFill_;
  ui::Label& avatarUploadText_;
  ui::InputField& nickname_;
  ui::InputField& logInEmail_;
  ui::InputField& logInPassword_;
  ui::InputField& addEmail_;
  ui::InputField& addPassword_;
  ui::InputField& repeatAddPassword_;
  ui::InputField& changeEmail_;
  ui::InputField& changeEmailPasswordConfirm_;
  ui::InputField& oldPassword_;
  ui::InputField& newPassword_;
  ui::InputField& repeatNewPassword_;
  std::array<bool, kFlows> running_{};
  std::uint64_t messages_ = 0;
  int requestsSent_ = 0;
};

}  // namespace ww::accounts
