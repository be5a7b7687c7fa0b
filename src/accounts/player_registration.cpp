// The account screens' widgets and buttons, the requests every flow sends, the message line, the
// loading screen and the ways into and out of the online area.
#include "accounts/player_registration.h"

#include <algorithm>

#include "accounts/avatar_store.h"
#include "accounts/lobby_player.h"
#include "accounts/online_avatar.h"
#include "platform/codec/utf8.h"
#include "platform/core/app.h"
#include "platform/services/deployment.h"
#include "platform/services/device.h"
#include "roster/add_screen.h"

namespace ww::accounts {
namespace {

// Connects the account screens' buttons to the flows that talk to the content server. A flow
// starts through Run, which turns away a second start of the same flow, and runs inside Guarded,
// which frees its slot at the end. Flows post through Send and get back a Reply whose text is
// either the script's answer or a message fit for InfoText. The player record and the avatar store
// are found in Start, and without both of them Run starts nothing.
constexpr std::size_t kLoggedReplyBytes = 200;

// Ends a flow's claim on its button however the flow ends, stopped with its owner included.
struct Claim {
  // Refers to the flow's own slot in running_, so destroying the claim clears the flag that Run
  // tests. As a local of a coroutine it is also destroyed when the suspended coroutine is.
  bool& running;
  ~Claim() { running = false; }
};

}  // namespace

// The widgets are held as references from construction on, so the canvas and the editor must
// outlive this object.
PlayerRegistration::PlayerRegistration(ui::Canvas& canvas, OnlineAvatar& onlineAvatar)
    : canvas_(canvas),
      onlineAvatar_(onlineAvatar),
      menuCanvas_(canvas.Require<ui::Panel>("canvas")),
      loadingVideo_(canvas.Require<ui::Panel>("loadingVideo")),
      newGame_(canvas.Require<ui::Panel>("newGame")),
      userLogin_(canvas.Require<ui::Panel>("userLogin")),
      userLoggedIn_(canvas.Require<ui::Panel>("userLoggedIn")),
      emailConnect_(canvas.Require<ui::Panel>("emailConnect")),
      emailChange_(canvas.Require<ui::Panel>("emailChange")),
      passwordChange_(canvas.Require<ui::Panel>("passwordChange")),
      testing_(canvas.Require<ui::Panel>("testing")),
      usernameText_(canvas.Require<ui::Label>("usernameText")),
      infoText_(canvas.Require<ui::Label>("infoText")),
      onlinePicture_(canvas.Require<ui::Image>("onlinePicture")),
      emptyImage_(canvas.Require<ui::Image>("emptyImage")),
      avatarUploadBar_(canvas.Require<ui::Panel>("avatarUploadBar")),
      avatarUploadFill_(canvas.Require<ui::Image>("avatarUploadFill")),
      avatarUploadText_(canvas.Require<ui::Label>("avatarUploadText")),
      nickname_(canvas.Require<ui::InputField>("nickname")),
      logInEmail_(canvas.Require<ui::InputField>("logInEmail")),
      logInPassword_(canvas.Require<ui::InputField>("logInPassword")),
      addEmail_(canvas.Require<ui::InputField>("addEmail")),
      addPassword_(canvas.Require<ui::InputField>("addPassword")),
      repeatAddPassword_(canvas.Require<ui::InputField>("repeatAddPassword")),
      changeEmail_(canvas.Require<ui::InputField>("changeEmail")),
      changeEmailPasswordConfirm_(canvas.Require<ui::InputField>("changeEmailPasswordConfirm")),
      oldPassword_(canvas.Require<ui::InputField>("oldPassword")),
      newPassword_(canvas.Require<ui::InputField>("newPassword")),
      repeatNewPassword_(canvas.Require<ui::InputField>("repeatNewPassword")) {}

void PlayerRegistration::Awake() {
  canvas_.OnClick("RegisterPlayerButton", [this] { RegisterPlayer(); });
  canvas_.OnClick("LogInButton", [this] { LogIn(); });
  canvas_.OnClick("EmailConnectButton", [this] { EmailConnect(); });
  canvas_.OnClick("ChangeEmailButton", [this] { ChangeEmail(); });
  canvas_.OnClick("ChangePasswordButton", [this] { ChangePassword(); });
  canvas_.OnClick("LogOutButton", [this] { LogOut(); });
  canvas_.OnClick("EditAvatarButton", [this] { EditAvatarButton(); });
  canvas_.OnClick("SaveAvatarButton", [this] { SaveAvatarButton(); });
  // Every account screen has its own way out.
  canvas_.OnEachClick("ExitOnlineButton", [this] { ExitOnlineButton(); });
  for (int profile = 0; profile < kTestProfiles; ++profile) {
    // The profile is captured by value because the loop variable is gone by the time of a click.
    // The widgets run from testProfile0 to testProfile7.
    canvas_.OnClick("testProfile" + std::to_string(profile),
                    [this, profile] { SelectOnlinePlayer(profile); });
  }
}

void PlayerRegistration::Start() {
  lobbyPlayer_ = app().FindAs<LobbyPlayer>(LobbyPlayer::kObjectName);
  avatarStore_ = app().FindAs<AvatarStore>(AvatarStore::kObjectName);
  if (!lobbyPlayer_ || !avatarStore_)
    Log("PlayerRegistration: no LobbyPlayer or AvatarStore; online play is off");
  const auto* deployment = app().services().Find<services::Deployment>();
  // The address is copied once, so a later change to the deployment does not reach these requests.
  // Send appends the script name with no separator, so the address has to end in a slash.
  serverLink = deployment ? deployment->contentUrl : std::string();
  testing_.SetActive(deployment && deployment->testProfiles);
}

void PlayerRegistration::Run(Flow flow, Body body) {
  // This check lets the flow bodies use both pointers without testing them again.
  if (!lobbyPlayer_ || !avatarStore_) return;
  if (running_[flow]) {
    Log("account request still under way; the press is ignored");
    return;
  }
  // The slot is taken before the sequence starts, so a second press finds it taken even if the
  // first has not sent anything yet. Slots are separate: a running save blocks another save, but
  // not a log-out.
  running_[flow] = true;
  StartSequence(Guarded(flow, body));
}

core::Sequence PlayerRegistration::Guarded(Flow flow, Body body) {
  // The claim lives in this coroutine's frame, around the whole body, so an early co_return in a
  // flow frees the button as well.
  const Claim claim{running_[flow]};
  co_await (this->*body)();
}

std::string PlayerRegistration::DeviceId() const { return app().Get<services::Device>().DeviceIdentifier(); }

// Leaves deviceID out on purpose: Send adds it at the end, while Upload places it itself, ahead of
// the file. The id is read at the time of the call, so build the form after the record has its
// user.
services::MultipartForm PlayerRegistration::AccountForm() const {
  services::MultipartForm form;
  form.Add("user_id", lobbyPlayer_->user_id);
  return form;
}

core::Sequence PlayerRegistration::Send(std::string script, services::MultipartForm form, Reply& reply,
                                        std::function<void(float)> progress) {
  // Refers to the form's own list, so it must not be used once the form is changed or moved from
  // below.
  const auto& parts = form.parts();
  if (std::none_of(parts.begin(), parts.end(), [](const auto& part) { return part.name == "deviceID"; }))
    form.Add("deviceID", DeviceId());
  ++requestsSent_;
  const services::HttpHandle request = app().Get<services::Http>().Post(serverLink + script, std::move(form));
  // The wait gives up one frame at a time, so the game goes on during a slow transfer. The reply
  // is a reference, so the caller's object must stay alive until this coroutine ends; a caller
  // that awaits it with a local Reply meets that.
  while (!request->done) {
    if (progress) progress(request->progress);
    co_await core::NextFrame();
  }
  // Reports once more after the loop, because the request may finish between two frames, or before
  // the loop has run at all.
  if (progress) progress(request->progress);
  reply.ok = request->response.ok();
  // On failure the text is already worded for the player, so flows can hand it straight to
  // InfoText; they must test ok before reading it as an answer.
  reply.text = reply.ok ? request->response.body : FailureMessage(request->response);
  if (!reply.ok) Log(script + " failed: " + codec::LogExcerpt(reply.text, kLoggedReplyBytes));
}

void PlayerRegistration::InfoText(std::string message) {
  infoText_.text = std::move(message);
  infoText_.SetActive(true);
  // Each message takes the next number, and its timer hides the line only if that number is still
  // the latest. With message 1 at 0 s and message 2 at 2 s, the timer at 3 s finds 2 and does
  // nothing, and the one at 5 s hides the line.
  StartSequence(HideMessage(++messages_));
}

// Hiding keeps the text, so that a script or a screenshot still reads the last message.
core::Sequence PlayerRegistration::HideMessage(std::uint64_t shown) {
  co_await core::Seconds(kMessageSeconds);
  if (shown == messages_) infoText_.SetActive(false);
}

// Waits for other code to set gameReadyToLoad, which must happen after this body has begun, since
// the flag is reset here. The menu stays hidden until then, so a status check that ends in failure
// has to set it too.
core::Sequence PlayerRegistration::LoadingAnimation() {
  // Each entry waits for its own status check, not for the one of an earlier entry.
  gameReadyToLoad = false;
  menuCanvas_.SetActive(false);
  loadingVideo_.SetActive(true);
  const double start = app().clock().time;
  core::Until ready([this] { return gameReadyToLoad; });
  co_await ready;
  const double shown = app().clock().time - start;
  // Only the rest of the minimum is waited: ready after 1.2 s adds 1.8 s, ready after 5 s adds
  // nothing.
  if (shown < kLoadingSeconds) co_await core::Seconds(kLoadingSeconds - shown);
  menuCanvas_.SetActive(true);
  loadingVideo_.SetActive(false);
}

// Reads the name and picture straight from the record, so the record has to be found and filled
// before the call.
void PlayerRegistration::ShowOnlineArea() {
  usernameText_.text = lobbyPlayer_->avatarName;
  ShowPicture(lobbyPlayer_->avatarPicture);
  userLoggedIn_.SetActive(true);
}

void PlayerRegistration::ShowPicture(const std::shared_ptr<const ui::Picture>& picture) {
  onlinePicture_.sprite = emptyImage_.sprite;
  // A null picture takes the placeholder's colour; a real one takes the default colour, so that
  // the placeholder's tint does not stay on it.
  onlinePicture_.color = picture ? ui::Color{} : emptyImage_.color;
  onlinePicture_.picture = picture;
}

void PlayerRegistration::EditAvatarButton() { onlineAvatar_.Open(userLoggedIn_, false); }

void PlayerRegistration::ExitOnlineButton() {
  // The editor closes first because Close shows the panel it was opened from, which may be
  // userLoggedIn_. Hiding that panel before closing would bring it back over the new game screen.
  if (onlineAvatar_.IsOpen()) onlineAvatar_.Close();
  userLogin_.SetActive(false);
  userLoggedIn_.SetActive(false);
  newGame_.SetActive(true);
  imageLoaded = false;
}

// A test profile names the record, so that several windows on one machine tell their players apart.
void PlayerRegistration::SelectOnlinePlayer(int profile) {
  // Profiles count from 0 and names from 1, so profile 0 becomes "Tester 1".
  lobbyPlayer_->avatarName = "Tester " + std::to_string(profile + 1);
  usernameText_.text = lobbyPlayer_->avatarName;
  testing_.SetActive(false);
}

// Each starter pairs a flow's slot with its coroutine; two flows sharing a slot would block each
// other.
void PlayerRegistration::CheckLoginStatus() { Run(kStatus, &PlayerRegistration::LoginStatusFlow); }
void PlayerRegistration::RegisterPlayer() { Run(kRegister, &PlayerRegistration::RegisterFlow); }
void PlayerRegistration::LogIn() { Run(kLogIn, &PlayerRegistration::LogInFlow); }
void PlayerRegistration::EmailConnect() { Run(kEmailConnect, &PlayerRegistration::EmailConnectFlow); }
void PlayerRegistration::ChangeEmail() { Run(kChangeEmail, &PlayerRegistration::ChangeEmailFlow); }
void PlayerRegistration::ChangePassword() { Run(kChangePassword, &PlayerRegistration::ChangePasswordFlow); }
void PlayerRegistration::LogOut() { Run(kLogOut, &PlayerRegistration::LogOutFlow); }
void PlayerRegistration::SaveAvatarButton() { Run(kSave, &PlayerRegistration::SaveAvatar); }

void PlayerRegistration::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("serverLink", serverLink)
      .Add("gameReadyToLoad", gameReadyToLoad)
      .Add("imageLoaded", imageLoaded)
      .Add("requestsSent", requestsSent_)
      .Add("statusRunning", running_[kStatus]);
}

}  // namespace ww::accounts
