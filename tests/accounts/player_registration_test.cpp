// The account screens against a stand-in content server: replies the real server never gives, and
// a reply held back while the player presses again.
#include "accounts/player_registration.h"

#include <gtest/gtest.h>

#include <atomic>

#include "accounts/lobby_player.h"
#include "front_end/menu_fixture.h"
#include "platform/net/test_server.h"

namespace ww::accounts {
namespace {

class RegistrationTest : public testing::MenuFixture {
 protected:
  void SetUp() override {
    server.http.Post("/checkloginstatus.php", [this](const httplib::Request&, httplib::Response& response) {
      ++statusRequests;
      const std::lock_guard lock(mutex);
      response.set_content(statusReply, "text/plain");
    });
    server.http.Post("/playerregistration.php", [this](const httplib::Request&, httplib::Response& response) {
      ++registrations;
      gate.Wait();
      response.set_content("5", "text/plain");
    });
    server.http.Post("/saveavatar.php", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("Avatar saved", "text/plain");
    });
    server.Start();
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
  std::atomic<int> statusRequests{0};
  std::atomic<int> registrations{0};
};

TEST_F(RegistrationTest, AnUnreadableStatusReplyEndsTheLoadingWithAMessageAndTheButtonWorksAgain) {
  Click("newGameButton");
  Seconds(1.1);
  for (const char* reply : {"1\nonly two lines", "x\na\nb\nc\nd\n0\n0\n0", "3\na\nb\nc\nd\n0\nmany\n0", ""}) {
    SetStatusReply(reply);
    const int before = statusRequests;
    EnterOnline();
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
  SetStatusReply(
      "9\nNo email added\nNo avatar name added\nusers/0/0/9/0000000009.jpg\n"
      "No avatar death sound added\n4\n1\n2");
  Click("newGameButton");
  Seconds(1.1);
  EnterOnline();
  EXPECT_EQ(record().user_id, "9");
  EXPECT_EQ(record().winRate, 25);
  EXPECT_EQ(record().dcRate, 50);
  EXPECT_TRUE(registration().imageLoaded);
  EXPECT_FALSE(record().avatarPicture);
  EXPECT_TRUE(Shown("avatarScreen"));
  EXPECT_FALSE(Shown("avatarScreenBackButton"));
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
  EXPECT_TRUE(canvas().FindAll("avatarScreenBackButton").front()->activeSelf);
}

}  // namespace
}  // namespace ww::accounts
