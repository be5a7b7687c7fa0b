// The V4L2 camera without a device (as on a build machine), and its RGB rows with padding.
#include "platform/desktop/v4l2_camera.h"

#include <gtest/gtest.h>

#include "platform/services/temp_folder.h"

namespace ww::desktop {
namespace {

TEST(V4l2Camera, WithoutDevicesListsNoneAndRefusesToStart) {
  const testing::TempFolder dev;
  core::Log log;
  core::LogRecorder lines(log);
  V4l2Camera camera(log, dev.path().string());
  EXPECT_TRUE(camera.Devices().empty());
  EXPECT_FALSE(camera.Start(0, 1920, 1080, 15));
  EXPECT_FALSE(camera.IsPlaying());
  EXPECT_EQ(camera.Frame(), nullptr);
  EXPECT_TRUE(lines.Contains("camera: no device 0 (0 found)"));
  camera.Poll(0.1);
  camera.Stop();
}

TEST(FrameFromRgb24, SkipsTheRowPaddingAndAddsOpaqueAlpha) {
  // Two rows of two pixels, each row padded to 8 bytes.
  const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 99, 99, 7, 8, 9, 10, 11, 12, 99, 99};
  const services::CameraFrame frame = FrameFromRgb24(rgb, 2, 2, 8, 5);
  EXPECT_EQ(frame.width, 2);
  EXPECT_EQ(frame.height, 2);
  EXPECT_EQ(frame.number, 5u);
  EXPECT_EQ(frame.rgba,
            (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));
}

}  // namespace
}  // namespace ww::desktop
