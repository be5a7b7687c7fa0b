// Audio sources keep their play position and state by the time they are advanced.
#include "platform/services/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace ww::services {
namespace {

// Two seconds of stereo at 1000 frames a second.
std::shared_ptr<const AudioClip> TwoSecondClip() {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "horn";
  clip->channels = 2;
  clip->sampleRate = 1000;
  // 4000 samples over 2 channels are 2000 frames, which last 2 seconds at 1000 frames a second.
  clip->samples.assign(4000, 0);
  return clip;
}

class AudioSourceTest : public ::testing::Test {
 protected:
  // Each test gets a new source that is stopped at time 0 with the clip already set.
  AudioSourceTest() { source.SetClip(TwoSecondClip()); }
  AudioSource source;
};

TEST(AudioClip, LengthCountsFramesNotSamples) {
  EXPECT_DOUBLE_EQ(TwoSecondClip()->Length(), 2.0);
  AudioClip broken;
  // A rate of zero would mean dividing by zero; the length must come out as 0 instead.
  broken.sampleRate = 0;
  broken.samples.assign(10, 0);
  EXPECT_EQ(broken.Length(), 0);
}

TEST_F(AudioSourceTest, PlayingAdvancesTimeAndANonLoopingSourceStopsAtTheEnd) {
  source.Advance(0.5);
  EXPECT_EQ(source.time(), 0) << "a stopped source does not move";
  source.Play();
  source.Advance(0.5);
  source.Advance(0.75);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_DOUBLE_EQ(source.time(), 1.25);
  // 1.25 + 0.75 lands exactly on the length of 2.0, and reaching it already counts as the end: the
  // source stops and its time returns to 0.
  source.Advance(0.75);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.time(), 0);
}

TEST_F(AudioSourceTest, ALoopingSourceWrapsAroundAndKeepsPlaying) {
  source.SetLoop(true);
  source.Play();
  source.Advance(1.5);
  // 1.5 + 1.0 = 2.5 wraps to 0.5. The later step of 4.0 covers two whole lengths, so taking the
  // length off once would not be enough.
  source.Advance(1.0);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.time(), 0.5, 1e-9);
  source.Advance(4.0);
  EXPECT_NEAR(source.time(), 0.5, 1e-9);
}

TEST_F(AudioSourceTest, APausedSourceHoldsItsPlaceAndPlayResumesFromThere) {
  source.Play();
  source.Advance(0.5);
  source.Pause();
  source.Advance(1.0);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_DOUBLE_EQ(source.time(), 0.5);
  // After a pause, Play goes on from 0.5; only a Play on a source that is already playing starts
  // over.
  source.Play();
  source.Advance(0.25);
  EXPECT_DOUBLE_EQ(source.time(), 0.75);
}

TEST_F(AudioSourceTest, PlayWhilePlayingRestartsAndStopRewinds) {
  source.Play();
  source.Advance(1.0);
  source.Play();
  EXPECT_EQ(source.time(), 0);
  source.Advance(0.5);
  source.Stop();
  EXPECT_EQ(source.time(), 0);
  source.Pause();
  EXPECT_EQ(source.state(), AudioSource::State::Stopped) << "pausing a stopped source does not pause it";
}

TEST_F(AudioSourceTest, TimeCanBeSetWithinTheClipAndPlayStartsThere) {
  // The time set on a stopped source is kept, so Play starts at 1.5 and a quarter second leads to
  // 1.75.
  source.SetTime(1.5);
  source.Play();
  source.Advance(0.25);
  EXPECT_DOUBLE_EQ(source.time(), 1.75);
  // Times outside the clip are clamped to its ends: 9.0 becomes 2.0 and -1.0 becomes 0.
  source.SetTime(9.0);
  EXPECT_DOUBLE_EQ(source.time(), 2.0);
  source.SetTime(-1.0);
  EXPECT_EQ(source.time(), 0);
}

TEST_F(AudioSourceTest, ANewClipStopsAndRewinds) {
  source.Play();
  source.Advance(1.0);
  source.SetClip(TwoSecondClip());
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.time(), 0);
}

TEST(AudioSource, WithoutAClipPlayDoesNothing) {
  AudioSource source;
  source.Play();
  source.Advance(1.0);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.time(), 0);
  // A Play that could not start must not be counted either.
  EXPECT_EQ(source.plays(), 0);
}

TEST_F(AudioSourceTest, EveryStartCountsAsAPlayAndScriptsSeeTheClip) {
  source.Play();
  source.Play();
  source.Pause();
  source.Play();
  source.Stop();
  // The first start, the restart while playing and the resume after the pause make three.
  EXPECT_EQ(source.plays(), 3) << "a restart and a resume are plays, a stop is not";
  source.SetClip(TwoSecondClip());
  EXPECT_EQ(source.plays(), 3) << "a new clip keeps the count";
  // Scripts see the clip by its name, as a JSON string, and not as an object.
  const core::Fields fields = core::FieldsOf(source);
  EXPECT_EQ(core::ToJson(*fields.Get("clip")), "\"horn\"");
  EXPECT_EQ(core::ToJson(*fields.Get("plays")), "3");
  EXPECT_EQ(core::ToJson(*fields.Get("playing")), "false");
}

TEST(AudioSource, VolumeIsClampedToZeroToOne) {
  struct Case {
    float set;
    float expected;
  };
  // Comparisons with NaN are false, so a clamp built from < and > alone would let it through; here
  // it has to end as 0.
  const Case cases[] = {{0.4f, 0.4f}, {1.0f, 1.0f},  {1.7f, 1.0f},
                        {0.0f, 0.0f}, {-0.3f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& [set, expected] : cases) {
    AudioSource source;
    source.SetVolume(set);
    EXPECT_EQ(source.volume(), expected) << set;
  }
}

}  // namespace
}  // namespace ww::services
