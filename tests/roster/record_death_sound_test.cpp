// The death-sound file: a 16-bit PCM WAV of exactly 10 seconds with the recording's channels,
// silent after the release; the held clip saved again for a player added without a recording;
// and a damaged sound file that is neither taken nor overwritten.
#include "roster/record_death_sound.h"

#include <algorithm>
#include <cstring>

#include "front_end/menu_fixture.h"
#include "platform/codec/wav.h"
#include "platform/headless/synthetic_microphone.h"
#include "roster/add_players.h"

namespace ww::testing {
namespace {

// The tests hold the record button for a set time, save a player, and then look at the sound file
// from two sides. The header is read field by field at fixed offsets, without the codec, and the
// samples are decoded and searched for tone and silence. Further tests follow the clip the
// recorder holds between saves, through a missing microphone and a damaged file. The Recorder
// fixture provides the steps for opening the screen, holding the button and saving.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
// The copy takes the bytes in the host's order, which matches the file's on a little-endian
// machine, and works at any offset whatever its alignment.
std::uint16_t Le16(const std::string& bytes, std::size_t at) {
  std::uint16_t value = 0;
  std::memcpy(&value, bytes.data() + at, 2);
  return value;
}

class Recorder : public MenuFixture {
 protected:
  roster::RecordDeathSound& recorder() { return Object<roster::RecordDeathSound>("RecordDeathSound"); }
  void OpenAddScreen() {
    OpenMenu();
    Click("playersLibraryButton");
    Seconds(1.1);
    Click("AddPlayerButton");
  }
  void AddPlayer(const std::string& name) {
    Widget<ui::InputField>("playerName").SetTextAsTyped(name);
    Click("SavePlayer");
  }
  // Calls the two button handlers directly, because time has to pass between press and release,
  // which one click doesn't allow.
  void Hold(double seconds) {
    recorder().OnButtonDown();
    Seconds(seconds);
    recorder().OnButtonUp();
  }
};

struct ClipCase {
  int channels;
  double heldSeconds;
  double heardSeconds;  // the tone reaches this far into the file, then silence
};

void PrintTo(const ClipCase& c, std::ostream* out) {
  *out << c.channels << " channels held " << c.heldSeconds << " s";
}

class WavFiles : public Recorder, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(WavFiles, AreTenSecondsWithTheRecordingFollowedBySilence) {
  const ClipCase& c = GetParam();
  // The microphone is swapped before the menu opens, so that the screen works with the one that
  // has this case's channel count.
  app.services().Set<services::Microphone>(
      std::make_unique<headless::SyntheticMicrophone>(app.log(), c.channels));
  OpenAddScreen();
  Hold(c.heldSeconds);
  AddPlayer("Ana");
  const std::string bytes = storage().Read("ana.wav").value_or("");
  ASSERT_GE(bytes.size(), 44u);
  // Ten seconds at 44,100 frames. With 2 bytes a sample that is 882,000 bytes of mono data and a
  // file of 882,044, or 1,764,044 for stereo.
  const std::uint32_t frames = 441000;
  const auto channels = static_cast<std::uint32_t>(c.channels);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 bytes of header, plus the
  // data.
  EXPECT_EQ(Le32(bytes, 4), 36 + frames * channels * 2);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le16(bytes, 20), 1) << "PCM";
  EXPECT_EQ(Le16(bytes, 22), channels);
  EXPECT_EQ(Le32(bytes, 24), 44100u);
  EXPECT_EQ(Le32(bytes, 28), 44100u * channels * 2);
  EXPECT_EQ(Le16(bytes, 32), channels * 2);
  EXPECT_EQ(Le16(bytes, 34), 16);
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(Le32(bytes, 40), frames * channels * 2);
  EXPECT_EQ(bytes.size(), 44 + frames * channels * 2);

  const auto clip = codec::DecodeWav(bytes);
  ASSERT_TRUE(clip);
  // Seconds become whole frames first and are then multiplied by the channels, so the position is
  // the start of a frame: 0.1 s of stereo is frame 4,410, sample 8,820.
  const auto at = [&](double seconds) {
    return clip->samples.begin() + static_cast<long>(seconds * 44100) * c.channels;
  };
  const auto loud = [](std::int16_t sample) { return sample > 4000 || sample < -4000; };
  EXPECT_TRUE(std::any_of(at(0), at(0.1), loud));
  // The window stops 0.05 s before the expected end and the silence check starts 0.05 s after it,
  // so a release that falls a frame early or late does not fail the test.
  EXPECT_TRUE(std::any_of(at(c.heardSeconds - 0.1), at(c.heardSeconds - 0.05), loud));
  // A recording that fills the file has no silence to check, and 10.05 s would lie past the last
  // sample.
  if (c.heardSeconds < 10) {
    EXPECT_TRUE(
        std::all_of(at(c.heardSeconds + 0.05), clip->samples.end(), [](std::int16_t s) { return s == 0; }));
  }
}

INSTANTIATE_TEST_SUITE_P(Holds, WavFiles,
                         ::testing::Values(ClipCase{1, 3, 3}, ClipCase{2, 3, 3},
                                           // A hold past the clip's end stops the recording at 10 s.
                                           ClipCase{1, 12, 10}),
                         [](const auto& test) { return "Case" + std::to_string(test.index); });

// Both players are added in one visit and the button is held just once, before Ana. Her clip must
// not pass on to Bela, and the check on ana.wav shows that the recording itself worked.
TEST_F(Recorder, APlayerAddedWithoutARecordingGetsNoSound) {
  OpenAddScreen();
  Hold(2);
  AddPlayer("Ana");
  Click("AddPlayerButton");
  AddPlayer("Bela");
  ASSERT_TRUE(storage().Exists("ana.wav"));
  EXPECT_FALSE(storage().Exists("bela.wav"));
}

TEST_F(Recorder, WithoutAMicrophoneTheHeldClipStaysAndTheButtonSaysSo) {
  OpenAddScreen();
  Hold(1);
  // Kept to compare pointers later: the same clip must still be held, not a new one or none.
  const auto held = recorder().deathSound;
  dynamic_cast<headless::SyntheticMicrophone&>(app.Get<services::Microphone>()).SetPlugged(false);
  recorder().OnButtonDown();
  EXPECT_EQ(Widget<ui::Label>("holdToRecordDeathSoundButtonText").text, "No microphone found");
  Seconds(1);
  recorder().OnButtonUp();
  EXPECT_EQ(recorder().deathSound, held);
  // Checked again after the release, which must not put the usual button text back over the
  // message.
  EXPECT_EQ(Widget<ui::Label>("holdToRecordDeathSoundButtonText").text, "No microphone found");
}

TEST_F(Recorder, ATruncatedSoundFileIsNeitherTakenNorOverwritten) {
  // One second of mono is 88,200 bytes of data and 44 of header. Half of that, 44,122 bytes, keeps
  // the whole header but less data than it announces.
  std::string wav = codec::EncodeWav({1, 44100, std::vector<std::int16_t>(44100, 300)});
  wav.resize(wav.size() / 2);
  storage().Write("ana.wav", wav);
  prefs().SetInt("totalPlayers", 1);
  prefs().SetString("player1Name", "Ana");
  prefs().SetString("player1Picture", "");
  OpenMenu();
  Click("playersLibraryButton");
  Seconds(1.1);
  Click("playerEntry1");
  Frames(2);
  EXPECT_EQ(recorder().deathSound, nullptr);
  EXPECT_TRUE(log.Contains("death sound ana.wav cannot be read"));
  // Saving with no clip held must leave the file alone, so that the damaged sound is still there,
  // byte for byte, for whoever wants to rescue it.
  Click("EditPlayerSaveButton");
  EXPECT_EQ(storage().Read("ana.wav"), wav);
}

}  // namespace
}  // namespace ww::testing
