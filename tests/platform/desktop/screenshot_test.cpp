// The game in a real window: wordward --screenshot under a private Xvfb, and under SDL's
// offscreen driver, writes a frame of the showcase that is not blank and shows known widgets
// in their colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/codec/image.h"
#include "platform/desktop/xvfb.h"
#include "platform/services/file_io.h"

namespace ww::desktop {
namespace {

struct Rgb {
  int r, g, b;
};

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "wordward-shot-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs the showcase for a second with the given environment and decodes the picture.
  codec::Image Shoot(std::vector<std::string> environment) {
    const auto file = folder_ / "showcase.png";
    // Under the sanitizers the GL driver's memory, kept until exit, would fail the run.
    environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    const int status =
        testing::RunProgram({WW_GAME_BINARY, "--showcase", "--screenshot", file.string(), "--after", "1",
                             "--data", (folder_ / "data").string(), "--assets", WW_ASSETS_DIR},
                            environment, std::chrono::seconds(90));
    EXPECT_EQ(status, 0);
    const auto bytes = services::ReadWholeFile(file);
    if (!bytes) return {};
    return codec::DecodeImage(*bytes, 3).value_or(codec::Image{});
  }

  static void ExpectColor(const codec::Image& image, int x, int y, Rgb expected, const char* what) {
    const auto pixel = image.Get(x, y);
    EXPECT_NEAR(pixel[0], expected.r, 12) << what;
    EXPECT_NEAR(pixel[1], expected.g, 12) << what;
    EXPECT_NEAR(pixel[2], expected.b, 12) << what;
  }

  static void ExpectShowcase(const codec::Image& image) {
    ASSERT_EQ(image.width, 1920);
    ASSERT_EQ(image.height, 1080);
    std::set<std::array<std::uint8_t, 4>> colors;
    for (int y = 0; y < image.height; y += 7) {
      for (int x = 0; x < image.width; x += 7) colors.insert(image.Get(x, y));
    }
    EXPECT_GT(colors.size(), 200u) << "the frame is (nearly) blank";
    ExpectColor(image, 1900, 1070, {0x1d, 0x25, 0x33}, "the background panel");
    ExpectColor(image, 730, 262, {0xff, 0x5c, 0x45}, "the face of soundButton");
    ExpectColor(image, 1000, 930, {0x27, 0x32, 0x4a}, "the gallery card");
  }

  std::filesystem::path folder_;
};

TEST_F(ScreenshotTest, ShowcaseUnderXvfb) {
  const testing::XvfbServer server;
  ASSERT_FALSE(server.display().empty()) << server.error();
  ExpectShowcase(Shoot({"DISPLAY=" + server.display(), "LIBGL_ALWAYS_SOFTWARE=1", "SDL_VIDEODRIVER=x11",
                        "SDL_AUDIODRIVER=dummy"}));
}

TEST_F(ScreenshotTest, ShowcaseWithTheOffscreenDriver) {
  ExpectShowcase(Shoot({"SDL_VIDEODRIVER=offscreen", "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy"}));
}

}  // namespace
}  // namespace ww::desktop
