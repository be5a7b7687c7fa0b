// ScriptedDevice: a real, persistent identifier and scripted battery and language.
#include "platform/headless/scripted_device.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "platform/headless/device_identifier.h"
#include "platform/services/file_io.h"
#include "platform/services/temp_folder.h"

namespace ww::headless {
namespace {

// Checks a device whose identifier is kept in a file in its folder, while battery, language and
// keep-awake are plain values the test sets. The fixture gives each test a fresh folder and log;
// the recorder is declared after the log it listens to, so it is built later and destroyed
// earlier. The identifier tests make several devices over one folder, because a new object can
// agree with an earlier one only through the file.
class ScriptedDeviceTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  core::Log log;
  core::LogRecorder recorder{log};
};

TEST_F(ScriptedDeviceTest, TheIdentifierIsMadeOnceAndKeptForLaterDevicesOverTheSameFolder) {
  const std::string first = ScriptedDevice(folder.path(), log).DeviceIdentifier();
  EXPECT_TRUE(IsDeviceIdentifier(first)) << first;
  EXPECT_EQ(services::ReadWholeFile(folder.path() / kDeviceIdentifierFile), first);
  ScriptedDevice later(folder.path(), log);
  EXPECT_EQ(later.DeviceIdentifier(), first);
  EXPECT_EQ(later.DeviceIdentifier(), first);

  // Another folder must give another identifier, so it cannot be a fixed value of the machine.
  testing::TempFolder other;
  EXPECT_NE(ScriptedDevice(other.path(), log).DeviceIdentifier(), first);
  EXPECT_TRUE(recorder.lines().empty());
}

TEST_F(ScriptedDeviceTest, ADamagedIdentifierFileIsReplacedByANewIdentifier) {
  // Wrong in turn by being empty, by upper-case digits, by having 31 characters, by a trailing
  // newline and by a final g; what is valid is exactly 32 lower-case hex digits.
  const char* damaged[] = {"", "0123456789abcdef0123456789ABCDEF", "0123456789abcdef0123456789abcde",
                           "0123456789abcdef0123456789abcdef\n", "0123456789abcdef0123456789abcdeg"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    // The temporary stream replaces the file left by the previous round and closes at the end of
    // the statement, before the device reads it.
    std::ofstream(folder.path() / kDeviceIdentifierFile) << text;
    const std::string identifier = ScriptedDevice(folder.path(), log).DeviceIdentifier();
    EXPECT_TRUE(IsDeviceIdentifier(identifier)) << identifier;
    // A second device must agree, which shows that the replacement was written back and not just
    // returned.
    EXPECT_EQ(ScriptedDevice(folder.path(), log).DeviceIdentifier(), identifier);
  }
}

TEST_F(ScriptedDeviceTest, WithoutAWritableFolderThereIsNoIdentifierAndOneLinePerAsk) {
  // This folder is never created, so an identifier could not be kept; the device gives an empty
  // one and logs the failure.
  ScriptedDevice device(folder.path() / "missing", log);
  EXPECT_EQ(device.DeviceIdentifier(), "");
  EXPECT_EQ(recorder.lines().size(), 1u);
}

TEST_F(ScriptedDeviceTest, BatteryIsUnknownUntilSetAndSetLevelsAreKeptInRange) {
  ScriptedDevice device(folder.path(), log);
  EXPECT_EQ(device.BatteryLevel(), services::Device::kBatteryUnknown);
  struct Case {
    float set;
    float expected;
  };
  // Levels above 1 are cut to 1, so 1.5 gives 1, but those below 0 become -1 instead of 0, which
  // stays a real level. NaN compares false with everything, so a plain clamp would let it through.
  const Case cases[] = {{0.57f, 0.57f},
                        {0.0f, 0.0f},
                        {1.0f, 1.0f},
                        {1.5f, 1.0f},
                        {-0.2f, -1.0f},
                        {-1.0f, -1.0f},
                        {std::numeric_limits<float>::quiet_NaN(), -1.0f}};
  for (const auto& [set, expected] : cases) {
    device.SetBatteryLevel(set);
    EXPECT_EQ(device.BatteryLevel(), expected) << set;
  }
}

TEST_F(ScriptedDeviceTest, LanguageAndKeepAwakeAreWhatWasLastSet) {
  ScriptedDevice device(folder.path(), log);
  EXPECT_EQ(device.SystemLanguage(), "English");
  device.SetSystemLanguage("Hungarian");
  EXPECT_EQ(device.SystemLanguage(), "Hungarian");
  EXPECT_FALSE(device.KeepAwake());
  device.SetKeepAwake(true);
  EXPECT_TRUE(device.KeepAwake());
}

}  // namespace
}  // namespace ww::headless
