// The 3D pass in a real window: screenshots of the ward test scene under a private Xvfb show
// the figures' magenta faces on both halves of the screen by day and through the two kill
// cameras (larger there, as those cameras are closer), and none at night, when figures are black.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/codec/image.h"
#include "platform/desktop/xvfb.h"
#include "platform/services/file_io.h"

namespace ww::desktop {
namespace {

struct Faces {
  int left = 0;
  int right = 0;
};

class WardScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "wordward-ward-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    ASSERT_FALSE(server_.display().empty()) << server_.error();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The magenta pixels of the scene's frame, by half of the screen.
  Faces Shoot(const std::string& scene) {
    const auto file = folder_ / (scene + ".png");
    const int status =
        testing::RunProgram({WW_GAME_BINARY, "--scene", scene, "--screenshot", file.string(), "--after", "1",
                             "--data", (folder_ / "data").string(), "--assets", WW_ASSETS_DIR},
                            {"DISPLAY=" + server_.display(), "LIBGL_ALWAYS_SOFTWARE=1", "SDL_VIDEODRIVER=x11",
                             "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
                            std::chrono::seconds(90));
    EXPECT_EQ(status, 0);
    const auto bytes = services::ReadWholeFile(file);
    const codec::Image image =
        bytes ? codec::DecodeImage(*bytes, 3).value_or(codec::Image{}) : codec::Image{};
    Faces faces;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const auto pixel = image.Get(x, y);
        if (pixel[0] > 200 && pixel[1] < 60 && pixel[2] > 200)
          ++(x < image.width / 2 ? faces.left : faces.right);
      }
    }
    return faces;
  }

  const testing::XvfbServer server_;
  std::filesystem::path folder_;
};

TEST_F(WardScreenshotTest, FacesShowByDayAndThroughKillCamerasButNotAtNight) {
  const Faces day = Shoot("WardTest");
  EXPECT_GT(day.left, 100);
  EXPECT_GT(day.right, 100);
  const Faces night = Shoot("WardTestNight");
  EXPECT_EQ(night.left + night.right, 0);
  const Faces kill = Shoot("WardTestKillCameras");
  EXPECT_GT(kill.left, day.left);
  EXPECT_GT(kill.right, day.right);
}

}  // namespace
}  // namespace ww::desktop
