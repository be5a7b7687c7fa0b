// The main menu's in-app shot through to the stored photo: the centre square, mirrored for the
// front camera as the live view was, and no shot at all from a camera that went away.
#include "roster/add_players.h"

#include "front_end/menu_fixture.h"
#include "platform/codec/jpeg.h"
#include "platform/headless/scripted_camera.h"

namespace ww::testing {
namespace {

class CameraShot : public MenuFixture {
 protected:
  roster::AddPlayers& addPlayers() { return Object<roster::AddPlayers>("AddPlayers"); }
  headless::ScriptedCamera& camera() {
    return dynamic_cast<headless::ScriptedCamera&>(app.Get<services::Camera>());
  }
  void OpenCameraPanel(bool front) {
    prefs().SetInt("frontCamera", front ? 1 : 0);
    camera().SetFrameSize(1280, 720);
    OpenMenu();
    Click("playersLibraryButton");
    Seconds(1.1);
    Click("AddPlayerButton");
    Widget<ui::InputField>("playerName").SetTextAsTyped("Ana");
    Click("OpenCamera");
  }
};

class Mirroring : public CameraShot, public ::testing::WithParamInterface<bool> {};

TEST_P(Mirroring, TheStoredPhotoIsTheSquareAsTheViewShowedIt) {
  const bool front = GetParam();
  OpenCameraPanel(front);
  EXPECT_EQ(camera().device(), front ? 1 : 0);
  Click("TakePhotoButton");
  Frames(2);
  Click("SavePlayer");
  const auto photo = codec::DecodeJpeg(storage().Read("Ana.jpg").value_or(""), 3);
  ASSERT_TRUE(photo);
  ASSERT_EQ(photo->width, 720);
  ASSERT_EQ(photo->height, 720);
  // Column 20 of the square is column 300 of the frame (red 44, blue 16), or 979 mirrored
  // (red 211, blue 48).
  const auto pixel = photo->Get(20, 360);
  EXPECT_NEAR(pixel[0], front ? 211 : 44, 16);
  EXPECT_NEAR(pixel[2], front ? 48 : 16, 16);
  EXPECT_EQ(storage().Read("current.jpg").has_value(), true);
}

INSTANTIATE_TEST_SUITE_P(Cameras, Mirroring, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "Front" : "Back"; });

TEST_F(CameraShot, ACameraGoneBeforeTheShotStoresNothing) {
  OpenCameraPanel(false);
  camera().SetFrameSize(0, 0);
  addPlayers().TakePhotoButton();
  Frames(2);
  EXPECT_TRUE(addPlayers().photoPath.empty());
  EXPECT_TRUE(addPlayers().imageBytes.empty());
  EXPECT_FALSE(storage().Exists("current.jpg"));
  EXPECT_TRUE(log.Contains("camera: no picture to take; nothing stored"));
  EXPECT_TRUE(Widget<ui::Widget>("kamera").activeSelf) << "the panel stays open to say so";
}

}  // namespace
}  // namespace ww::testing
