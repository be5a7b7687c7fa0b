// The photo cache: one for the whole process across scenes, entries replaced by path, never lost.
#include <gtest/gtest.h>

#include "platform/core/app.h"
#include "roster/player_images.h"

namespace ww::roster {
namespace {

// Pictures are told apart by their width alone, so the tests need no pixels. Each test opens a
// scene, takes the cache from it by object name, and puts and finds pictures by path. The app
// lives in the fixture, and a second scene opened in the same test shows whether the cache
// outlives the first.
std::shared_ptr<const ui::Picture> Picture(int width) {
  auto picture = std::make_shared<ui::Picture>();
  picture->width = width;
  return picture;
}

class PhotoCache : public testing::Test {
 protected:
  // Both scenes add a PlayerImages of their own under the same name, so the later scene really
  // brings a rival to the first cache.
  void SetUp() override {
    for (const char* scene : {"Menu", "Game"}) {
      app.scenes().RegisterTest(
          scene, [](core::Scene& built) { built.Add<PlayerImages>(PlayerImages::kObjectName); });
    }
  }
  PlayerImages* Open(const char* scene) {
    app.LoadScene(scene);
    app.Frame(0.02);
    return app.FindAs<PlayerImages>(PlayerImages::kObjectName);
  }
  core::App app;
};

TEST_F(PhotoCache, TheFirstCacheServesEveryLaterScene) {
  PlayerImages* first = Open("Menu");
  ASSERT_NE(first, nullptr);
  first->Put("/data/Ana.jpg", Picture(10));
  PlayerImages* later = Open("Game");
  EXPECT_EQ(later, first);
  ASSERT_NE(later->Find("/data/Ana.jpg"), nullptr);
  EXPECT_EQ(later->Find("/data/Ana.jpg")->width, 10);
}

TEST_F(PhotoCache, APathHoldsOnePictureTheLastPut) {
  PlayerImages* cache = Open("Menu");
  cache->Put("/data/Ana.jpg", Picture(10));
  cache->Put("/data/Bela.jpg", Picture(20));
  cache->Put("/data/Ana.jpg", Picture(30));
  // Putting a path again replaces its picture in place: Ana stays first, and no second entry
  // appears.
  EXPECT_EQ(cache->spritePath, (std::vector<std::string>{"/data/Ana.jpg", "/data/Bela.jpg"}));
  EXPECT_EQ(cache->Find("/data/Ana.jpg")->width, 30);
  EXPECT_EQ(cache->Find("/data/ana.jpg"), nullptr);
}

}  // namespace
}  // namespace ww::roster
