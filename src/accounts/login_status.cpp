// The login status check: what the server knows of this device fills the record, and the online
// area opens once the picture is in. A reply that cannot be read ends the loading with a message.
#include "accounts/avatar_store.h"
#include "accounts/lobby_player.h"
#include "accounts/online_avatar.h"
#include "accounts/player_registration.h"
#include "platform/codec/utf8.h"
#include "platform/core/app.h"

namespace ww::accounts {
namespace {

constexpr const char* kUnexpectedReply = "Unexpected reply from the server";
constexpr std::size_t kLoggedReplyBytes = 200;

}  // namespace

core::Sequence PlayerRegistration::LoginStatusFlow() {
  Reply reply;
  co_await Send("checkloginstatus.php", services::MultipartForm(), reply);
  const auto status = reply.ok ? ParseLoginStatus(reply.text) : std::nullopt;
  if (!status) {
    // The record stays as it was, and the menu comes back so that the online button works again.
    if (reply.ok)
      Log("checkloginstatus.php: unexpected reply " + codec::LogExcerpt(reply.text, kLoggedReplyBytes));
    InfoText(reply.ok ? kUnexpectedReply : reply.text);
    gameReadyToLoad = true;
    co_return;
  }
  if (!status->loggedIn) {
    InfoText("Not logged in");
    userLogin_.SetActive(true);
    gameReadyToLoad = true;
    co_return;
  }
  FillRecord(*status);
  core::Until pictureIn([this] { return imageLoaded; });
  co_await pictureIn;
  ShowOnlineArea();
  gameReadyToLoad = true;
}

void PlayerRegistration::FillRecord(const LoginStatus& status) {
  LobbyPlayer& record = *lobbyPlayer_;
  record.user_id = status.userId;
  userLogin_.SetActive(false);
  InfoText("Logged in");
  ShowEmailForms(status.email);
  if (status.avatarName) {
    record.avatarName = *status.avatarName;
    usernameText_.text = *status.avatarName;
  } else {
    onlineAvatar_.Open(userLoggedIn_, true);
  }
  imageLoaded = false;
  if (status.picturePath) {
    StartSequence(LoadAvatarPicture());
  } else {
    record.avatarPicture = nullptr;
    ShowPicture(nullptr);
    imageLoaded = true;
  }
  if (status.deathSoundPath) {
    StartSequence(LoadAvatarDeathSound());
  } else {
    record.avatarDeathSound = nullptr;
    onlineAvatar_.ClearDeathSound();
  }
  record.gamesPlayed = status.gamesPlayed;
  record.gamesWon = status.gamesWon;
  record.gamesAbandoned = status.gamesAbandoned;
  record.CalculateRates();
}

void PlayerRegistration::ShowEmailForms(const std::optional<std::string>& email) {
  if (email) {
    changeEmail_.text = *email;
  } else {
    changeEmail_.text.clear();
    addEmail_.text.clear();
  }
  emailConnect_.SetActive(!email);
  emailChange_.SetActive(email.has_value());
  passwordChange_.SetActive(email.has_value());
}

// Downloaded anew at every entry, since another device may have saved a new one. A picture that
// does not arrive leaves the placeholder, and the online area opens all the same.
core::Sequence PlayerRegistration::LoadAvatarPicture() {
  const std::string userId = lobbyPlayer_->user_id;
  avatarStore_->Forget(userId);
  const auto fetch = avatarStore_->Picture(userId);
  core::Until arrived([fetch] { return fetch->done; });
  co_await arrived;
  if (!fetch->picture) Log("avatar picture of " + userId + " not loaded: " + fetch->error);
  lobbyPlayer_->avatarPicture = fetch->picture;
  ShowPicture(fetch->picture);
  imageLoaded = true;
}

core::Sequence PlayerRegistration::LoadAvatarDeathSound() {
  const std::string userId = lobbyPlayer_->user_id;
  const auto fetch = avatarStore_->DeathSound(userId);
  core::Until arrived([fetch] { return fetch->done; });
  co_await arrived;
  if (!fetch->deathSound) {
    Log("avatar death sound of " + userId + " not loaded: " + fetch->error);
    co_return;
  }
  lobbyPlayer_->avatarDeathSound = fetch->deathSound;
  onlineAvatar_.SetDeathSound(fetch->deathSound);
}

}  // namespace ww::accounts
