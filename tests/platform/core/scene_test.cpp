// Scenes by position and name, the object registry, and process-wide objects that survive
// scene changes (the first of a name registers; a later one destroys itself).
#include <gtest/gtest.h>

#include "platform/core/app.h"

namespace ww::core {
namespace {

// Drives scene loading through an App and checks which objects live on. The fixture registers two
// scenes that each build a Cache named "PlayerImages", so moving between them makes a second
// object of a name already kept for the process. Cache claims that place in Awake, while Plain
// objects go with their scene. Loads are only asked for by LoadScene and take place in Frame, so a
// test must run a frame before it looks for objects.
class Cache : public Behaviour {
 public:
  bool kept = false;
  void Awake() override { kept = KeepForProcess(); }
};

class Plain : public Behaviour {};

class SceneTest : public testing::Test {
 protected:
  void SetUp() override {
    app.scenes().Register(0, "MainMenu", [](Scene& scene) {
      scene.Add<Plain>("Menu");
      scene.Add<Cache>("PlayerImages");
    });
    app.scenes().Register(1, "Gameplay", [](Scene& scene) {
      scene.Add<Plain>("GameplayManager");
      scene.Add<Cache>("PlayerImages");
    });
    // The builder throws while the scene is being made, which the app must turn into an error
    // text.
    app.scenes().RegisterTest("Broken",
                              [](Scene&) { throw std::runtime_error("missing widget 'okButton'"); });
  }
  // Runs the one frame the load needs. A failed ASSERT here returns from Open only, so the calling
  // test goes on.
  void Open(std::string_view scene) {
    ASSERT_TRUE(app.LoadScene(scene));
    app.Frame(0.02);
  }
  App app;
};

TEST_F(SceneTest, LoadsByNameOrPositionAtTheEndOfTheFrame) {
  // The text "1" is taken as a position and finds the scene named "Gameplay".
  ASSERT_TRUE(app.LoadScene("1"));
  EXPECT_EQ(app.scene(), nullptr);
  app.Frame(0.02);
  ASSERT_NE(app.scene(), nullptr);
  EXPECT_EQ(app.scene()->name(), "Gameplay");
  EXPECT_NE(app.Find("GameplayManager"), nullptr);
  // An unknown name or position is refused at once, without waiting for a frame.
  EXPECT_FALSE(app.LoadScene("Nowhere"));
  EXPECT_FALSE(app.LoadScene(7));
}

TEST_F(SceneTest, ProcessWideObjectSurvivesAndItsLaterTwinDestroysItself) {
  Open("MainMenu");
  auto* first = app.FindAs<Cache>("PlayerImages");
  ASSERT_TRUE(first && first->kept);
  Open("Gameplay");
  EXPECT_EQ(app.Find("Menu"), nullptr);
  // The same pointer shows that the first object is still the registered one and the new scene's
  // twin did not replace it.
  EXPECT_EQ(app.FindAs<Cache>("PlayerImages"), first);
  Open("MainMenu");
  EXPECT_EQ(app.FindAs<Cache>("PlayerImages"), first);
}

// The registry of kept objects belongs to each App. Were it static, the second app's Cache would
// count as a later twin and destroy itself.
TEST_F(SceneTest, TwoAppsInOneProcessShareNothing) {
  App other;
  other.scenes().Register(0, "MainMenu", [](Scene& scene) { scene.Add<Cache>("PlayerImages"); });
  Open("MainMenu");
  other.LoadScene("MainMenu");
  other.Frame(0.02);
  auto* mine = app.FindAs<Cache>("PlayerImages");
  auto* theirs = other.FindAs<Cache>("PlayerImages");
  ASSERT_TRUE(mine && theirs);
  EXPECT_NE(mine, theirs);
  EXPECT_TRUE(theirs->kept);
}

TEST_F(SceneTest, SceneThatFailsToBuildReportsWhy) {
  // The recorder has to exist before the load, as it must be listening when the failure is logged.
  LogRecorder log(app.log());
  Open("Broken");
  EXPECT_EQ(app.sceneError(), "missing widget 'okButton'");
  EXPECT_TRUE(log.Contains("scene Broken failed to load: missing widget 'okButton'"));
}

}  // namespace
}  // namespace ww::core
