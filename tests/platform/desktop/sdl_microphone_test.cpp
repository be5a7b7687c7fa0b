// A machine whose sound goes through SDL's dummy driver has no microphone: nothing is recorded
// rather than ten seconds of silence.
#include "platform/desktop/sdl_microphone.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace ww::desktop {
namespace {

TEST(SdlMicrophone, TheDummyDriverIsNoMicrophone) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  core::Log log;
  core::LogRecorder lines(log);
  SdlMicrophone microphone(log);
  EXPECT_FALSE(microphone.Available());
  EXPECT_EQ(microphone.Start(10, 44100), nullptr);
  EXPECT_FALSE(microphone.IsRecording());
  EXPECT_TRUE(lines.Contains("microphone: no input device"));
  microphone.Poll(0.1);
}

}  // namespace
}  // namespace ww::desktop
