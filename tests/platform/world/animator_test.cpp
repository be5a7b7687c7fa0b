// The animator: clips sampled the same way every time, transitions on triggers, booleans and
// numbers, crossfades, Play, exit times, and playback speed (0 holds everything).
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "world_fixture.h"

namespace ww::world {
namespace {

// A clip moving "arm" along x from 0 to distance over length seconds.
std::shared_ptr<const AnimationClip> Slide(const char* name, float distance, float length, bool loop) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->length = length;
  clip->loop = loop;
  // The empty list at the end holds the rotation keys, which a position track leaves unused.
  clip->tracks.push_back(Track{"arm", Channel::Position, {{0, {0, 0, 0}}, {length, {distance, 0, 0}}}, {}});
  // Here the position keys are empty instead. The arm turns 90 degrees about y over the length of
  // the clip, so the angle tells the clip time just as x does.
  clip->tracks.push_back(
      Track{"arm", Channel::Rotation, {}, {{0, FromEuler({0, 0, 0})}, {length, FromEuler({0, 90, 0})}}});
  return clip;
}

std::shared_ptr<const AnimatorController> Figure() {
  auto controller = std::make_shared<AnimatorController>();
  // Walk names the parameter "speed" as a factor on its pace; the others name none. Bed has no
  // clip at all.
  controller->states = {{"Idle", Slide("idle", 0, 1, true), 1, ""},
                        {"Walk", Slide("walk", 10, 2, true), 1, "speed"},
                        {"Wave", Slide("wave", 4, 1, false), 1, ""},
                        {"Bed", nullptr, 1, ""}};
  // "speed" starts at 1, which leaves Walk at its own pace until a test changes it. "tired" gives
  // no start value and reads 0.
  controller->parameters = {{"wave", ParameterType::Trigger},
                            {"walk", ParameterType::Bool},
                            {"speed", ParameterType::Float, 1},
                            {"tired", ParameterType::Float}};
  // Each entry gives the source, the target, the conditions, the crossfade in seconds and an
  // optional exit time. An empty source matches any state. Wave returns to Idle without a
  // condition, once it has played to its exit time.
  controller->transitions = {
      {"Idle", "Walk", {{"walk", Test::If}}, 0, std::nullopt},
      {"Walk", "Idle", {{"walk", Test::IfNot}}, 0.5f, std::nullopt},
      {"", "Wave", {{"wave", Test::If}}, 0, std::nullopt},
      {"Wave", "Idle", {}, 0, 1.0f},
      {"Idle", "Bed", {{"tired", Test::Greater, 0.5f}}, 0, std::nullopt},
  };
  controller->defaultState = "Idle";
  return controller;
}

class Animators : public WorldFixture {
 protected:
  // The references are bound in declaration order, so the arm already exists when the animator is
  // added.
  Animators()
      : figure(Add("figure")), arm(figure.AddChild("arm")), animator(figure.Add<Animator>(Figure())) {}
  // Whole frames of 1/60 s; the world moves the animator by each frame's game time.
  void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds * 60))); }
  // Compares all parameters at once as text; the names come out in alphabetical order.
  std::string Parameters() const { return core::ToJson(*core::FieldsOf(animator).Get("parameters")); }

  Node& figure;
  Node& arm;
  Animator& animator;
};

TEST_F(Animators, StartInTheDefaultStateAndSampleTheirClipByTime) {
  EXPECT_EQ(animator.state(), "Idle");
  animator.SetBool("walk", true);
  Frames(1);  // the transition
  EXPECT_EQ(animator.state(), "Walk");
  Seconds(0.5);
  // Walk covers 10 in 2 s, so 0.5 s gives 2.5, and the angle is 90 × 0.5 / 2 = 22.5. One frame is
  // worth about 0.08, which the tolerance allows for.
  EXPECT_NEAR(arm.localPosition.x, 2.5f, 0.1f);
  EXPECT_NEAR(arm.LocalEulerAngles().y, 22.5f, 1);
  // Two seconds are one full length of the clip, so the pose is the same as before.
  Seconds(2);  // looped round once
  EXPECT_NEAR(arm.localPosition.x, 2.5f, 0.1f);
}

TEST_F(Animators, ATriggerFiresOnceFromAnyStateAndExitTimeLeadsBack) {
  animator.SetTrigger("wave");
  // The trigger stays set until a frame runs; the transition it causes then clears it.
  EXPECT_EQ(Parameters(), R"({"speed":1.0,"tired":0.0,"walk":false,"wave":true})");
  Frames(1);
  EXPECT_EQ(animator.state(), "Wave");
  EXPECT_EQ(Parameters(), R"({"speed":1.0,"tired":0.0,"walk":false,"wave":false})");
  Seconds(0.9);
  EXPECT_EQ(animator.state(), "Wave");
  // The total is now about 1.1 s, past the exit time at the end of the one-second clip.
  Seconds(0.2);
  EXPECT_EQ(animator.state(), "Idle");
}

TEST_F(Animators, CrossfadesBlendTheTwoClipsAndReportWhereTheyGo) {
  animator.SetBool("walk", true);
  Seconds(1);  // Walk at x 5
  animator.SetBool("walk", false);
  Frames(1);
  EXPECT_TRUE(animator.InTransition());
  // The state is the target as soon as the crossfade begins, not when it ends.
  EXPECT_EQ(animator.state(), "Idle");
  Seconds(0.25);  // halfway from Walk (x ≈ 6.25) to Idle (x 0)
  // Half of 6.25 is about 3.1; the bounds leave room for a few frames either way.
  EXPECT_GT(arm.localPosition.x, 2.5f);
  EXPECT_LT(arm.localPosition.x, 3.6f);
  // 0.25 + 0.3 s is more than the crossfade's 0.5 s, so Idle's pose now holds alone and x is
  // exactly 0.
  Seconds(0.3);
  EXPECT_FALSE(animator.InTransition());
  EXPECT_FLOAT_EQ(arm.localPosition.x, 0);
}

TEST_F(Animators, SpeedZeroHoldsThePoseAndTheCrossfade) {
  animator.SetBool("walk", true);
  Seconds(0.5);
  animator.speed = 0;
  const float held = arm.localPosition.x;
  Seconds(1);
  EXPECT_FLOAT_EQ(arm.localPosition.x, held);
  animator.SetBool("walk", false);
  Seconds(1);
  // The transition is taken even at speed 0, but its crossfade makes no progress: a whole second
  // passes, twice its length.
  EXPECT_TRUE(animator.InTransition());
  EXPECT_FLOAT_EQ(arm.localPosition.x, held);
  animator.speed = 2;
  // At speed 2 these 0.3 s count as 0.6 s, enough to finish the crossfade of 0.5 s.
  Seconds(0.3);
  EXPECT_FALSE(animator.InTransition());
}

TEST_F(Animators, ANumberParameterScalesItsStateAndPassesThresholds) {
  animator.SetBool("walk", true);
  animator.SetFloat("speed", 2);
  // This frame takes the transition, so the half second after it is spent in Walk.
  Frames(1);
  Seconds(0.5);
  EXPECT_NEAR(arm.localPosition.x, 5, 0.2f);  // twice the pace
  animator.SetBool("walk", false);
  animator.SetFloat("tired", 0.5f);
  Seconds(1);
  EXPECT_EQ(animator.state(), "Idle");  // 0.5 is not above 0.5
  animator.SetFloat("tired", 0.6f);
  Frames(1);
  EXPECT_EQ(animator.state(), "Bed");
}

TEST_F(Animators, PlayEntersAtOnceAndUnknownNamesAreLoggedAndIgnored) {
  core::LogRecorder log(app.log());
  animator.SetBool("walk", true);
  Seconds(0.5);
  animator.Play("Wave");
  // Play changes the state within the call, with no frame in between and no crossfade.
  EXPECT_EQ(animator.state(), "Wave");
  EXPECT_FALSE(animator.InTransition());
  Frames(1);
  // Wave moves 4 per second, so one frame gives 4/60. A remainder of Walk's pose would show up
  // here.
  EXPECT_NEAR(arm.localPosition.x, 4.0f / 60, 1e-3f);
  animator.Play("Dance");
  animator.SetTrigger("jump");
  animator.SetFloat("walk", 1);  // a boolean, not a number
  EXPECT_EQ(animator.state(), "Wave");
  EXPECT_TRUE(log.Contains("animator figure: no state Dance"));
  EXPECT_TRUE(log.Contains("animator figure: no such parameter jump"));
  EXPECT_TRUE(log.Contains("animator figure: no such parameter walk"));
}

TEST_F(Animators, ATrackWhoseNodeIsMissingIsLoggedAndTheRestStillPlays) {
  core::LogRecorder log(app.log());
  // Slide returns a clip that cannot be changed, so the test edits a copy.
  auto clip = std::make_shared<AnimationClip>(*Slide("reach", 2, 1, false));
  // The track without a node goes first, so the arm moves only if playback carries on past it.
  clip->tracks.insert(clip->tracks.begin(), Track{"leg", Channel::Position, {{0, {0, 9, 0}}}, {}});
  auto controller = std::make_shared<AnimatorController>();
  controller->states = {{"Reach", clip, 1, ""}};
  controller->defaultState = "Reach";
  Node& other = Add("other");
  Node& otherArm = other.AddChild("arm");
  other.Add<Animator>(controller);
  Seconds(0.5);
  EXPECT_TRUE(log.Contains("animator other: no node leg"));
  EXPECT_NEAR(otherArm.localPosition.x, 1, 0.05f);
}

TEST_F(Animators, TheSameStepsGiveTheSamePose) {
  // Steps the animator by hand with no frames in between, so the two runs get identical times. The
  // walk lasts 7 × 0.13 = 0.91 s and the return 5 × 0.07 = 0.35 s, which stops inside the
  // crossfade of 0.5 s, where both clips shape the pose.
  auto run = [this](Node& node) {
    Animator& other = node.Add<Animator>(Figure());
    other.SetBool("walk", true);
    for (int i = 0; i < 7; ++i) other.Advance(0.13);
    other.SetBool("walk", false);
    for (int i = 0; i < 5; ++i) other.Advance(0.07);
    return node.Find("arm")->localPosition;
  };
  Node& first = Add("first");
  first.AddChild("arm");
  Node& second = Add("second");
  second.AddChild("arm");
  // The comparison is exact, with no tolerance.
  EXPECT_EQ(run(first), run(second));
}

TEST_F(Animators, AnInactiveFigureDoesNotMove) {
  animator.SetBool("walk", true);
  figure.SetActive(false);
  Seconds(1);
  // The figure was inactive before any frame ran, so not even the transition to Walk was taken.
  EXPECT_EQ(animator.state(), "Idle");
  EXPECT_FLOAT_EQ(arm.localPosition.x, 0);
}

}  // namespace
}  // namespace ww::world
