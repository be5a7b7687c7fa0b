// The account screens against a stand-in content server: replies the real server never gives, and
// a reply held back while the player presses again.
#include "accounts/player_registration.h"

#include <gtest/gtest.h>

#include <atomic>

#include "accounts/avatar_store.h"
#include "accounts/lobby_player.h"
#include "accounts/online_avatar.h"
#include "front_end/menu_fixture.h"
#include "platform/codec/image.h"
#include "platform/codec/jpeg.h"
#include "platform/headless/scripted_camera.h"
#include "platform/headless/scripted_image_picker.h"
#include "platform/net/test_server.h"
#include "platform/services/device.h"

namespace ww::accounts {
namespace {

// Drives the account screens through the menu against a local HTTP server and checks what the
// player sees, what the record holds and what was sent. SetUp registers the handlers, starts the
// server, points the deployment at it and then opens the menu. A test sets the status reply before
// going online, presses widgets, lets app time pass and reads the results. The handlers share the
// status reply with the test under a mutex and count requests in atomics. Registration replies
// wait on the gate, so a test that registers has to open it.
class RegistrationTest : public testing::MenuFixture {
 protected:
  void SetUp() override {
    server.http.Post("/checkloginstatus.php", [this](const httplib::Request&, httplib::Response& response) {
      ++statusRequests;
      // The handler runs on a thread of the HTTP server while the test may be replacing the reply,
      // so both sides take the same mutex.
      const std::lock_guard lock(mutex);
      response.set_content(statusReply, "text/plain");
    });
    server.http.Post("/playerregistration.php", [this](const httplib::Request&, httplib::Response& response) {
      // Counted before the wait, so a test can see that the request has arrived while its reply is
      // still held.
      ++registrations;
      gate.Wait();
      response.set_content("5", "text/plain");
    });
    server.http.Post("/saveavatar.php", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("Avatar saved", "text/plain");
    });
    for (const char* upload : {"/saveavatarpicture.php", "/saveavatardeathsound.php", "/logout.php"}) {
      server.http.Post(upload, [](const httplib::Request&, httplib::Response& response) {
        response.set_content("saved", "text/plain");
      });
    }
    // The captured digit is the folder, and the file name ends in the account number: account 7
    // asks for /users/0/0/7/0000000007.jpg. Only folder 7 has a picture. The other digits get a
    // 404, and those failed requests are counted too.
    server.http.Get("/users/0/0/([0-9])/000000000[0-9].jpg",
                    [this](const httplib::Request& request, httplib::Response& response) {
                      ++pictureGets;
                      if (request.matches[1] != "7") {
                        response.status = 404;
                        return;
                      }
                      response.set_content(codec::EncodeJpeg(codec::Image::Blank(4, 4, 3), 75), "image/jpeg");
                    });
    server.Start();
    // Set after the server has started and before the menu opens, so the screens send their
    // requests to this server.
    deployment->contentUrl = server.Url("/");
    OpenMenu();
  }
  void SetStatusReply(std::string reply) {
    const std::lock_guard lock(mutex);
    statusReply = std::move(reply);
  }
  PlayerRegistration& registration() { return Object<PlayerRegistration>("PlayerRegistration"); }
  LobbyPlayer& record() { return Object<LobbyPlayer>("LobbyPlayer"); }
  bool Shown(const std::string& name) { return canvas().Find(name)->ActiveInHierarchy(); }
  // The online button, then the loading screen to its end.
  void EnterOnline() {
    Click("onlineGameButton");
    Seconds(4.2);
  }
  // A press and release that never waits for the network, so a held reply stays held.
  void PressWithoutWaiting(const std::string& name) {
    ui::Widget& widget = *canvas().Find(name);
    canvas().PressWidget(widget);
    app.Frame(kFrame);
    canvas().ReleaseWidget(widget);
    app.Frame(kFrame);
    app.Frame(kFrame);
  }

  net::testing::TestServer server;
  net::testing::Gate gate;
  std::mutex mutex;
  std::string statusReply = "Not logged in";
  // The counters are atomic because server threads raise them while the test thread reads them.
  std::atomic<int> statusRequests{0};
  std::atomic<int> registrations{0};
  std::atomic<int> pictureGets{0};
};

// A device with the back camera only.
class OneCamera : public headless::ScriptedCamera {
 public:
  using ScriptedCamera::ScriptedCamera;
  // Cuts the scripted list down to its first device, which therefore sits at index 0.
  std::vector<services::CameraDevice> Devices() const override { return {ScriptedCamera::Devices().front()}; }
};

TEST_F(RegistrationTest, AnUnreadableStatusReplyEndsTheLoadingWithAMessageAndTheButtonWorksAgain) {
  Click("newGameButton");
  Seconds(1.1);
  // A full reply has eight lines, the last three being numbers. These four break it differently:
  // too few lines, an id that is no number, a count that is no number, and nothing at all. Each
  // pass goes online again from the menu, so the later ones also show that the button recovered
  // from the failure before.
  for (const char* reply : {"1\nonly two lines", "x\na\nb\nc\nd\n0\n0\n0", "3\na\nb\nc\nd\n0\nmany\n0", ""}) {
    SetStatusReply(reply);
    const int before = statusRequests;
    EnterOnline();
    // Exactly one more request also rules out a silent retry after the bad reply.
    EXPECT_EQ(statusRequests, before + 1) << reply;
    EXPECT_EQ(Widget<ui::Label>("infoText").text, "Unexpected reply from the server") << reply;
    EXPECT_TRUE(registration().gameReadyToLoad);
    EXPECT_FALSE(Shown("loadingVideo"));
    EXPECT_FALSE(Shown("userLogin") || Shown("userLoggedIn")) << reply;
    EXPECT_TRUE(Shown("onlineGameButton"));
    EXPECT_EQ(record().user_id, "");
  }
}

TEST_F(RegistrationTest, ASecondPressDuringAHeldReplySendsNothingMore) {
  Click("newGameButton");
  Seconds(1.1);
  EnterOnline();
  ASSERT_TRUE(Shown("userLogin"));
  Widget<ui::InputField>("nickname").SetTextAsTyped("Ana");
  PressWithoutWaiting("RegisterPlayerButton");
  PressWithoutWaiting("RegisterPlayerButton");
  // Runs frames until the server has the request, which it then holds at the gate. The limit of 30
  // frames keeps the test from hanging if nothing is ever sent.
  for (int frame = 0; frame < 30 && registrations < 1; ++frame) app.Frame(kFrame);
  gate.Open();
  Seconds(0.5);
  EXPECT_EQ(registrations, 1);
  EXPECT_EQ(record().user_id, "5");
  EXPECT_EQ(Widget<ui::Label>("infoText").text, "Player registration complete");
  // The flow is over, so the button sends again.
  canvas().Find("userLogin")->SetActive(true);
  PressWithoutWaiting("RegisterPlayerButton");
  Seconds(0.5);
  EXPECT_EQ(registrations, 2);
}

// An account the server knows no name for keeps the player in the editor, with no way back, until
// an avatar is saved; a picture that never downloads leaves the placeholder and opens the area.
TEST_F(RegistrationTest, AnAccountWithoutANameStaysInTheEditorUntilItIsSaved) {
  // The last three lines, 4, 1 and 2, give the rates checked below: 1 of 4 is 25 and 2 of 4 is 50.
  // The picture path is well formed, but folder 9 answers 404.
  SetStatusReply(
      "9\nNo email added\nNo avatar name added\nusers/0/0/9/0000000009.jpg\n"
      "No avatar death sound added\n4\n1\n2");
  Click("newGameButton");
  Seconds(1.1);
  EnterOnline();
  EXPECT_EQ(record().user_id, "9");
  EXPECT_EQ(record().winRate, 25);
  EXPECT_EQ(record().dcRate, 50);
  // The flag says that the download has ended, not that there is a picture: after the 404 it is
  // true while avatarPicture stays empty.
  EXPECT_TRUE(registration().imageLoaded);
  EXPECT_FALSE(record().avatarPicture);
  EXPECT_TRUE(Shown("avatarScreen"));
  EXPECT_FALSE(Shown("avatarScreenBackButton"));
  // Several widgets carry this name, so the test picks the last one. It reads the widget's own
  // flag, which does not depend on whether its parents are shown.
  EXPECT_FALSE(canvas().FindAll("ExitOnlineButton").back()->activeSelf);  // the editor's own
  Click("SaveAvatarButton");
  EXPECT_EQ(Widget<ui::Label>("infoText").text, "Avatar name cannot be empty");
  EXPECT_TRUE(Shown("avatarScreen"));
  Widget<ui::InputField>("avatarNameInputField").SetTextAsTyped("Zoe");
  Click("SaveAvatarButton");
  Seconds(0.2);
  EXPECT_FALSE(Shown("avatarScreen"));
  EXPECT_TRUE(Shown("userLoggedIn"));
  EXPECT_EQ(record().avatarName, "Zoe");
  EXPECT_EQ(Widget<ui::Label>("usernameText").text, "Zoe");
  // The editor is closed by now, so the button's own flag is what tells whether it will be there
  // the next time.
  EXPECT_TRUE(canvas().FindAll("avatarScreenBackButton").front()->activeSelf);
}

// The three requests of a save, each with its fields in the order of the contract: a gallery
// picture re-encoded as JPEG and a recording of the whole ten seconds.
TEST_F(RegistrationTest, SavingSendsTheNameThenThePictureThenTheSoundWithTheirFieldsInOrder) {
  SetStatusReply("7\nNo email added\nAna\nNo avatar picture added\nNo avatar death sound added\n0\n0\n0");
  Click("newGameButton");
  Seconds(1.1);
  EnterOnline();
  Click("EditAvatarButton");
  auto& picker = dynamic_cast<headless::ScriptedImagePicker&>(app.Get<services::ImagePicker>());
  // The answer is set before the click, since the click is what asks the picker for a picture.
  picker.Answer(std::string(WW_SOURCE_DIR) + "/tests/scenarios/pictures/portrait.png");
  Click("AddPhotoFromGallery");
  Seconds(0.1);
  ui::Widget& button = *canvas().Find("recordDeathSoundOnlineButton");
  canvas().PressWidget(button);
  Seconds(1);
  canvas().ReleaseWidget(button);
  Frames(2);
  // Going online has already sent a POST to the same server. Without clearing the log it would be
  // counted among the three of the save.
  http->requests.clear();
  Click("SaveAvatarButton");
  Seconds(0.2);
  const std::string device = app.Get<services::Device>().DeviceIdentifier();
  const std::string post = "POST " + server.Url("/");
  std::vector<std::string> posts;
  for (const auto& line : http->requests) {
    // Dropping the method and server address leaves the script name and its fields, such as
    // "saveavatar.php 7 Ana" and the device identifier.
    if (line.starts_with(post)) posts.push_back(line.substr(post.size()));
  }
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0], "saveavatar.php 7 Ana " + device);
  // The two uploads carry the id twice, plain and padded to ten digits: 7 and 0000000007. Only the
  // start of the data is compared: FF D8 opens a JPEG, and RIFF opens the sound's container.
  EXPECT_TRUE(posts[1].starts_with("saveavatarpicture.php 7 0000000007 " + device + " \xFF\xD8")) << posts[1];
  EXPECT_TRUE(posts[2].starts_with("saveavatardeathsound.php 7 0000000007 " + device + " RIFF")) << posts[2];
  ASSERT_TRUE(record().avatarPicture);
  EXPECT_EQ(record().avatarPicture->width, 96);
  EXPECT_TRUE(record().avatarDeathSound);
}

TEST_F(RegistrationTest, ANewAccountAfterLoggingOutStartsWithoutTheOldStatistics) {
  SetStatusReply("3\nana@bc.de\nAna\nNo avatar picture added\nNo avatar death sound added\n3\n2\n1");
  Click("newGameButton");
  Seconds(1.1);
  EnterOnline();
  // The rates are cut, not rounded: 2 of 3 is 66.7 and gives 66, and 1 of 3 gives 33.
  EXPECT_EQ(record().winRate, 66);
  EXPECT_EQ(record().dcRate, 33);
  EXPECT_TRUE(Shown("emailChange"));
  Click("LogOutButton");
  EXPECT_EQ(Widget<ui::Label>("infoText").text, "Logged out");
  ASSERT_TRUE(Shown("userLogin"));
  // Opened before the press, because the registration handler would otherwise hold its reply and
  // the new account would never arrive.
  gate.Open();
  Widget<ui::InputField>("nickname").SetTextAsTyped(" ");  // one space is a nickname
  Click("RegisterPlayerButton");
  Seconds(0.2);
  EXPECT_EQ(record().user_id, "5");
  EXPECT_EQ(record().avatarName, " ");
  // The registration reply is just the id "5", so these zeros cannot come from the server. The
  // client has to clear the statistics of the account that logged out.
  EXPECT_EQ(record().gamesPlayed, 0);
  EXPECT_EQ(record().winRate, 0);
  EXPECT_EQ(record().dcRate, 0);
  EXPECT_TRUE(Shown("emailConnect"));
  EXPECT_FALSE(Shown("emailChange"));
}

// Other players' pictures: each downloaded once and kept, a failed one tried again.
TEST_F(RegistrationTest, TheAvatarStoreDownloadsAPictureOnceAndRetriesAFailedOne) {
  auto& store = Object<AvatarStore>("AvatarStore");
  // The call returns an entry at once, before the picture is there. The entry's done flag turns
  // true when the download ends, with or without a picture.
  const auto first = store.Picture("7");
  EXPECT_EQ(store.Picture("7"), first);  // the download under way
  Frames(2);
  ASSERT_TRUE(first->done);
  ASSERT_TRUE(first->picture);
  EXPECT_EQ(first->picture->width, 4);
  EXPECT_EQ(store.Picture("7"), first);
  EXPECT_EQ(pictureGets, 1);
  const auto missing = store.Picture("8");
  Frames(2);
  EXPECT_TRUE(missing->done && !missing->picture);
  EXPECT_EQ(missing->error, "HTTP 404");
  // A failed entry is not reused: asking again gives a new entry and a new request. That makes
  // three downloads in total, one for 7 and two for 8.
  EXPECT_NE(store.Picture("8"), missing);
  Frames(2);
  EXPECT_EQ(pictureGets, 3);
}

// A device with a single camera films with it whichever camera the player switches to.
TEST_F(RegistrationTest, TheEditorUsesTheOnlyCameraThereIsAfterASwitch) {
  SetStatusReply("7\nNo email added\nAna\nNo avatar picture added\nNo avatar death sound added\n0\n0\n0");
  // The camera is replaced before the editor opens, so the editor finds the single device. The
  // services own the new camera, and the test keeps just a reference to query it.
  auto& camera =
      dynamic_cast<OneCamera&>(app.services().Set<services::Camera>(std::make_unique<OneCamera>(app.log())));
  Click("newGameButton");
  Seconds(1.1);
  EnterOnline();
  Click("EditAvatarButton");
  Click("OpenCamera");
  Click("SwitchCameraButton");
  // The player's choice is stored as made, although the device in use stays at index 0.
  EXPECT_EQ(prefs().GetInt("frontCamera"), 1);
  EXPECT_TRUE(camera.IsPlaying());
  EXPECT_EQ(camera.device(), 0);
  EXPECT_FALSE(Shown("cameraMessageText"));
  Click("TakePhotoButton");
  Frames(2);
  EXPECT_FALSE(Object<OnlineAvatar>("OnlineAvatar").imageBytes.empty());
}

}  // namespace
}  // namespace ww::accounts
