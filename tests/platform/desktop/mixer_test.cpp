// Mixing: sources sound at their volume, several add up, a looping one wraps and another ends,
// the play position follows what was mixed, and the game's play, stop and seek reach the mix.
#include "platform/desktop/mixer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ww::desktop {
namespace {

constexpr int kRate = 1000;

// One second of a constant level, so that mixed samples read back as volume × level.
std::shared_ptr<const services::AudioClip> Level(std::int16_t level, int frames = kRate) {
  auto clip = std::make_shared<services::AudioClip>();
  clip->sampleRate = kRate;
  clip->samples.assign(static_cast<std::size_t>(frames), level);
  return clip;
}

class MixerTest : public testing::Test {
 protected:
  // Mono output at the clips' rate: one output sample per clip frame.
  std::vector<float> Pull(std::size_t frames) {
    std::vector<float> out(frames);
    audio.Render(out);
    audio.Poll(0);
    return out;
  }
  std::shared_ptr<services::AudioSource> Playing(std::shared_ptr<const services::AudioClip> clip,
                                                 float volume = 1) {
    auto source = audio.CreateSource();
    source->SetClip(std::move(clip));
    source->SetVolume(volume);
    source->Play();
    audio.Poll(0);
    return source;
  }

  MixingAudio audio{1, kRate};
};

TEST_F(MixerTest, SourcesAddUpAtTheirVolume) {
  auto loud = Playing(Level(16384), 0.5f);
  auto soft = Playing(Level(8192), 1.0f);
  const auto out = Pull(100);
  EXPECT_NEAR(out.front(), 0.5f, 1e-4);
  EXPECT_NEAR(out.back(), 0.5f, 1e-4);
  EXPECT_NEAR(loud->time(), 0.1, 1e-9);
}

TEST_F(MixerTest, ALoopWrapsAndAnotherSoundEnds) {
  auto once = Playing(Level(16384, 100));
  auto looped = Playing(Level(8192, 100));
  looped->SetLoop(true);
  audio.Poll(0);
  const auto out = Pull(250);
  EXPECT_NEAR(out[99], 0.75f, 1e-4);
  EXPECT_NEAR(out[100], 0.25f, 1e-4) << "the sound that does not loop has ended";
  EXPECT_FALSE(once->IsPlaying());
  EXPECT_EQ(once->time(), 0);
  EXPECT_TRUE(looped->IsPlaying());
  EXPECT_NEAR(looped->time(), 0.05, 1e-9);
}

TEST_F(MixerTest, TheGamesStopPlayAndSeekReachTheMix) {
  auto source = Playing(Level(16384));
  Pull(300);
  source->SetTime(0.9);
  audio.Poll(0);
  Pull(50);
  EXPECT_NEAR(source->time(), 0.95, 1e-9);
  source->Stop();
  audio.Poll(0);
  EXPECT_EQ(Pull(10).front(), 0);
  source->Play();
  audio.Poll(0);
  EXPECT_NEAR(Pull(10).front(), 0.5f, 1e-4);
  EXPECT_NEAR(source->time(), 0.01, 1e-9) << "play after stop starts from the beginning";
}

TEST_F(MixerTest, ASourceTheGameDropsFallsSilent) {
  auto source = Playing(Level(16384));
  source.reset();
  audio.Poll(0);
  EXPECT_EQ(Pull(10).front(), 0);
}

TEST(MixTest, ResamplesToTheOutputRateAndDuplicatesMonoIntoStereo) {
  auto clip = std::make_shared<services::AudioClip>();
  clip->sampleRate = 500;
  clip->samples = {0, 16384, 0, 16384};
  Voice voice{clip, 0, 1, false, true, false};
  Voice* voices[] = {&voice};
  std::vector<float> out(8);  // four stereo frames at twice the clip's rate
  Mix(voices, out, 2, 1000);
  EXPECT_EQ(out, (std::vector<float>{0, 0, 0.25f, 0.25f, 0.5f, 0.5f, 0.25f, 0.25f}));
  EXPECT_NEAR(voice.time, 0.004, 1e-9);
}

}  // namespace
}  // namespace ww::desktop
