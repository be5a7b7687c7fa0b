// Registration, log-in, e-mail and password, and log-out: each checks its fields, sends its script
// and tells the player the outcome on the message line.
#include <array>

#include "accounts/lobby_player.h"
#include "accounts/online_avatar.h"
#include "accounts/player_registration.h"
#include "platform/core/app.h"
#include "platform/services/device.h"

namespace ww::accounts {

core::Sequence PlayerRegistration::RegisterFlow() {
  // Copied before the wait, as the player can edit the field while the request is out; the record
  // must get the name that was sent.
  const std::string nickname = nickname_.text;
  if (nickname.empty()) {
    InfoText("Nickname must contain at least one letter");
    co_return;
  }
  services::MultipartForm form;
  form.Add("nickname", nickname)
      .Add("defaultLanguage", LanguageCode(app().Get<services::Device>().SystemLanguage()));
  Reply reply;
  co_await Send("playerregistration.php", std::move(form), reply);
  const auto id = reply.ok ? RegistrationId(reply.text) : std::nullopt;
  // "Username already exists", a refusal, or anything but an identifier: nothing is stored.
  if (!id) {
    InfoText(reply.text);
    co_return;
  }
  StartAccount(*id, nickname);
  InfoText("Player registration complete");
}

// The record outlives a log-out, so the picture, sound and counters of an earlier account are
// reset here before the online area shows the new one.
void PlayerRegistration::StartAccount(const std::string& userId, const std::string& nickname) {
  LobbyPlayer& record = *lobbyPlayer_;
  record.user_id = userId;
  record.avatarName = nickname;
  record.avatarPicture = nullptr;
  record.avatarDeathSound = nullptr;
  record.gamesPlayed = record.gamesWon = record.gamesAbandoned = 0;
  record.winRate = record.dcRate = 0;
  usernameText_.text = nickname;
  onlineAvatar_.SetAvatarName(nickname);
  onlineAvatar_.ShowPicture(nullptr);
  onlineAvatar_.ClearDeathSound();
  for (ui::InputField* field : {&addEmail_, &addPassword_, &repeatAddPassword_, &changeEmail_})
    field->text.clear();
  ShowEmailForms(std::nullopt);
  userLogin_.SetActive(false);
  // A new account has no picture to download, so the flag LoginStatusFlow waits on is set at once.
  imageLoaded = true;
  ShowOnlineArea();
}

// The reply only decides between a message and going on. No account data is read from it: the
// record is filled from the login status, which is asked for afterwards.
core::Sequence PlayerRegistration::LogInFlow() {
  if (logInEmail_.text.empty() || logInPassword_.text.empty()) {
    InfoText("Email and password needs to be provided in order to log in");
    co_return;
  }
  services::MultipartForm form;
  form.Add("email", logInEmail_.text).Add("password", logInPassword_.text);
  Reply reply;
  co_await Send("playerlogin.php", std::move(form), reply);
  // The script's refusals can come as successful replies, so the text is compared as well as `ok`.
  // Any other successful text counts as logged in.
  if (!reply.ok || reply.text == "Player not found" || reply.text == "Incorrect password") {
    InfoText(reply.text);
    co_return;
  }
  CheckLoginStatus();
}

// The new password meets the same rules as a changed one, checked before anything is sent.
core::Sequence PlayerRegistration::EmailConnectFlow() {
  // This copy is the address checked, sent and finally shown in the change form, even if the field
  // is edited during the wait.
  const std::string address = addEmail_.text;
  if (!ValidateEmail(address)) {
    InfoText("Entered email address is invalid");
    co_return;
  }
  // These views point into the fields' own text. They are used up before the first co_await; kept
  // across it, they could dangle once a field is edited.
  const std::array<std::string_view, 2> fields{addPassword_.text, repeatAddPassword_.text};
  if (auto problem = NewPasswordProblem(fields, addPassword_.text, repeatAddPassword_.text)) {
    InfoText(*problem);
    co_return;
  }
  services::MultipartForm form = AccountForm();
  form.Add("email", address).Add("password", addPassword_.text);
  Reply reply;
  co_await Send("emailconnect.php", std::move(form), reply);
  if (!reply.ok || reply.text == "Email already in use") {
    InfoText(reply.text);
    co_return;
  }
  InfoText("Email and password added");
  // Having an address now hides the connect form and opens the e-mail and password change forms,
  // with the address filled in.
  ShowEmailForms(address);
}

// The empty check comes before the pattern so that a blank field gets its own message. Success and
// refusal both end as the reply's text, and the fields keep what was typed.
core::Sequence PlayerRegistration::ChangeEmailFlow() {
  const std::string address = changeEmail_.text;
  if (address.empty() || changeEmailPasswordConfirm_.text.empty()) {
    InfoText("Email and password needs to be provided in order to change email");
    co_return;
  }
  if (!ValidateEmail(address)) {
    InfoText("Entered email address is invalid");
    co_return;
  }
  services::MultipartForm form = AccountForm();
  form.Add("email", address).Add("password", changeEmailPasswordConfirm_.text);
  Reply reply;
  co_await Send("changeemail.php", std::move(form), reply);
  InfoText(reply.text);
}

// A failed check leaves the fields for the player to correct; once sent, they are emptied.
core::Sequence PlayerRegistration::ChangePasswordFlow() {
  // The old password is only checked for being filled in; the length, digit and capital rules
  // apply to the new one.
  const std::array<std::string_view, 3> fields{oldPassword_.text, newPassword_.text, repeatNewPassword_.text};
  if (auto problem = NewPasswordProblem(fields, newPassword_.text, repeatNewPassword_.text)) {
    InfoText(*problem);
    co_return;
  }
  services::MultipartForm form = AccountForm();
  form.Add("oldPassword", oldPassword_.text).Add("newPassword", newPassword_.text);
  Reply reply;
  co_await Send("changepassword.php", std::move(form), reply);
  InfoText(reply.text);
  for (ui::InputField* field : {&oldPassword_, &newPassword_, &repeatNewPassword_}) field->text.clear();
}

// On a failed request the screens stay as they were, logged in. On success only the screens and
// the picture flag change; the record itself is not touched here.
core::Sequence PlayerRegistration::LogOutFlow() {
  Reply reply;
  co_await Send("logout.php", AccountForm(), reply);
  if (!reply.ok) {
    InfoText(reply.text);
    co_return;
  }
  Log(reply.text);
  userLoggedIn_.SetActive(false);
  userLogin_.SetActive(true);
  imageLoaded = false;
  InfoText("Logged out");
}

}  // namespace ww::accounts
