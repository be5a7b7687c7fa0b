// The audio driver is left to SDL whenever there is sound to be had, and is the dummy one only
// when there is neither a sound server nor a card, so that ALSA never prints its errors.
#include "platform/desktop/audio_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/services/temp_folder.h"

namespace ww::desktop {
namespace {

TEST(AudioDriver, DummyOnlyWithoutServerCardOrChoice) {
  struct Case {
    AudioEnvironment environment;
    const char* expected;
  };
  const Case cases[] = {
      {{false, false, false}, "dummy"},
      {{true, false, false}, nullptr},
      {{false, true, false}, nullptr},
      {{false, false, true}, nullptr},
  };
  for (const Case& c : cases) {
    const char* chosen = ChooseAudioDriver(c.environment);
    EXPECT_EQ(chosen ? std::string(chosen) : "SDL's choice",
              c.expected ? std::string(c.expected) : "SDL's choice")
        << c.environment.driverGiven << c.environment.soundServer << c.environment.soundCard;
  }
}

TEST(AudioDriver, ASoundServerIsFoundByItsSocketOrItsAddress) {
  testing::TempFolder runtime;
  std::map<std::string, std::string> variables{{"XDG_RUNTIME_DIR", runtime.path().string()}};
  const auto lookup = [&](const char* name) -> const char* {
    const auto it = variables.find(name);
    return it == variables.end() ? nullptr : it->second.c_str();
  };
  EXPECT_FALSE(ReadAudioEnvironment(lookup).soundServer);
  std::filesystem::create_directories(runtime.path() / "pulse" / "native");
  EXPECT_TRUE(ReadAudioEnvironment(lookup).soundServer);
  std::filesystem::remove_all(runtime.path() / "pulse");
  variables["PULSE_SERVER"] = "tcp:localhost";
  EXPECT_TRUE(ReadAudioEnvironment(lookup).soundServer);
  variables["SDL_AUDIODRIVER"] = "alsa";
  EXPECT_TRUE(ReadAudioEnvironment(lookup).driverGiven);
}

}  // namespace
}  // namespace ww::desktop
