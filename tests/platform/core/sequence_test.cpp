// Sequences: each awaiter resumes on the right frame, children run inline, and stopping or
// destroying the owner ends them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/app.h"

namespace ww::core {
namespace {

// Runs coroutines on a Host and records when each one resumes. StartSequence runs a sequence up to
// its first wait, and after that it moves on only inside app.Frame, which RunFrames calls at 60
// fps. Sequences leave their marks in the shared trace or in local counters, which the tests
// compare after a known number of frames. The lambdas are kept in named locals because a coroutine
// reaches its captures through the lambda object, which must outlive every resume.
class Host : public Behaviour {};

class SequenceTest : public testing::Test {
 protected:
  void SetUp() override {
    app.scenes().RegisterTest("Host", [](Scene& scene) { scene.Add<Host>("Host"); });
    app.LoadScene("Host");
    // Loads the scene without moving time, so host is valid before the test body starts.
    app.Frame(0);
    host = app.FindAs<Host>("Host");
  }
  // Frames at 60 fps until the step, returning the frame on which the trace gained an entry.
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) app.Frame(1.0 / 60);
  }
  std::uint64_t Frame() const { return app.clock().frameCount; }

  App app;
  Host* host = nullptr;
  std::vector<std::string> trace;
};

TEST_F(SequenceTest, StartRunsToTheFirstWaitAtOnce) {
  auto run = [this]() -> Sequence {
    trace.push_back("begin");
    co_await NextFrame();
    trace.push_back("after");
  };
  host->StartSequence(run());
  // No frame has run yet, so "begin" can only come from the StartSequence call itself.
  EXPECT_EQ(trace, std::vector<std::string>{"begin"});
  RunFrames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"begin", "after"}));
}

TEST_F(SequenceTest, SecondsFollowGameTimeAndRealSecondsIgnoreTheScale) {
  std::uint64_t gameDone = 0, realDone = 0;
  auto game = [&]() -> Sequence {
    co_await Seconds(1.0);
    gameDone = Frame();
  };
  auto real = [&]() -> Sequence {
    co_await RealSeconds(1.0);
    realDone = Frame();
  };
  // SetUp has already run a frame, so the results are taken relative to this count.
  const std::uint64_t start = Frame();
  app.clock().timeScale = 0.5;
  host->StartSequence(game());
  host->StartSequence(real());
  // At half speed a real second takes 60 frames and a game second 120; 130 frames leave room for
  // both. The exact comparison means that rounding in the sum of 1/60 steps must not cost a frame.
  RunFrames(130);
  EXPECT_EQ(realDone - start, 60u);
  EXPECT_EQ(gameDone - start, 120u);
}

TEST_F(SequenceTest, TimeScaleZeroHoldsSecondsButNotRealSeconds) {
  bool gameDone = false, realDone = false;
  auto game = [&]() -> Sequence {
    co_await Seconds(0.1);
    gameDone = true;
  };
  auto real = [&]() -> Sequence {
    co_await RealSeconds(0.1);
    realDone = true;
  };
  app.clock().timeScale = 0;
  host->StartSequence(game());
  host->StartSequence(real());
  // Sixty frames are a full real second, ten times the wait, while game time stands still.
  RunFrames(60);
  EXPECT_FALSE(gameDone);
  EXPECT_TRUE(realDone);
}

TEST_F(SequenceTest, EndOfFrameRunsAfterEveryOtherSequenceOfTheFrame) {
  auto late = [this]() -> Sequence {
    co_await EndOfFrame();
    trace.push_back("end of frame");
  };
  auto early = [this]() -> Sequence {
    co_await NextFrame();
    trace.push_back("next frame");
  };
  // The late one is started first on purpose: if sequences simply resumed in starting order, the
  // trace would be reversed.
  host->StartSequence(late());
  host->StartSequence(early());
  RunFrames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"next frame", "end of frame"}));
}

TEST_F(SequenceTest, UntilChecksOncePerFrameAndSkipsWhenAlreadyTrue) {
  bool flag = false;
  int resumed = 0;
  auto wait = [&]() -> Sequence {
    co_await Until([&] { return flag; });
    ++resumed;
    co_await Until([] { return true; });  // already true: no frame is lost
    ++resumed;
  };
  host->StartSequence(wait());
  RunFrames(5);
  EXPECT_EQ(resumed, 0);
  flag = true;
  // One frame takes the sequence through both waits, as the second does not suspend.
  RunFrames(1);
  EXPECT_EQ(resumed, 2);
}

TEST_F(SequenceTest, AwaitedChildRunsInlineAndParentGoesOnWhenItEnds) {
  auto child = [this]() -> Sequence {
    trace.push_back("child start");
    co_await NextFrame();
    trace.push_back("child end");
  };
  auto parent = [&]() -> Sequence {
    trace.push_back("parent start");
    co_await child();
    trace.push_back("parent end");
  };
  host->StartSequence(parent());
  // The child's first part runs within the parent's start, before any frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"parent start", "child start"}));
  RunFrames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
  // Neither the child nor the parent may stay behind in the scheduler once both have ended.
  EXPECT_EQ(app.scheduler().Count(), 0u);
}

TEST_F(SequenceTest, ParentThatGoesOnToAwaitMoreChildrenKeepsRunningInOrder) {
  // Each child ends on a later frame and the parent at once starts the next: the scheduler must
  // cope with sequences started while it wakes a parent (a growing list under its feet).
  auto child = [this](int i) -> Sequence {
    co_await NextFrame();
    trace.push_back(std::to_string(i));
  };
  auto parent = [&]() -> Sequence {
    for (int i = 0; i < 40; ++i) co_await child(i);
    trace.push_back("done");
  };
  // The number is passed as a parameter and so is copied into each coroutine; a captured loop
  // variable would have changed by the time it is read.
  for (int i = 0; i < 8; ++i) host->StartSequence(child(100 + i));
  host->StartSequence(parent());
  // In the first frame the eight separate children and the parent's child 0 end, which puts "0" at
  // index 8. Child 39 then lands at 8 + 39 = 47 and "done" at 48, for 49 entries.
  RunFrames(41);
  ASSERT_EQ(trace.size(), 49u);
  EXPECT_EQ(trace[8], "0");
  EXPECT_EQ(trace[47], "39");
  EXPECT_EQ(trace.back(), "done");
}

TEST_F(SequenceTest, StopAllEndsTheOwnersSequencesOnly) {
  Host other;
  int ownTicks = 0;
  // Captures nothing and takes its counter by reference, so one lambda serves both owners; the
  // counters must outlive the sequences.
  auto ticking = [](int& ticks) -> Sequence {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  };
  host->StartSequence(ticking(ownTicks));
  int otherTicks = 0;
  // This owner is in no scene, so its sequence goes straight to the scheduler with the owner given
  // by hand.
  app.scheduler().Start(ticking(otherTicks), &other);
  RunFrames(2);
  host->StopAllSequences();
  RunFrames(3);
  // One tick at the start and one in each of two frames make 3. The other owner also ticks in the
  // three frames after the stop, 1 + 2 + 3 = 6.
  EXPECT_EQ(ownTicks, 3);
  EXPECT_EQ(otherTicks, 6);
  // The endless sequence refers to locals of this test, so it is dropped while they still exist;
  // app outlives them.
  app.scheduler().DropAll(&other);
}

TEST_F(SequenceTest, SequenceThatStopsItsOwnerEndsAtItsNextWait) {
  auto selfStopping = [this]() -> Sequence {
    // The coroutine is running at this moment, so its frame cannot be freed under it. It is ended
    // at the next co_await instead.
    host->StopAllSequences();
    trace.push_back("still running until the wait");
    co_await NextFrame();
    trace.push_back("never");
  };
  host->StartSequence(selfStopping());
  RunFrames(2);
  EXPECT_EQ(trace, std::vector<std::string>{"still running until the wait"});
}

TEST_F(SequenceTest, DestroyingTheOwnerFreesItsSequences) {
  auto forever = []() -> Sequence {
    for (;;) co_await NextFrame();
  };
  host->StartSequence(forever());
  host->Destroy();
  // The sequence has no end of its own, so an empty scheduler after this frame shows that its
  // owner's destruction removed it.
  RunFrames(1);
  EXPECT_EQ(app.scheduler().Count(), 0u);
}

TEST_F(SequenceTest, ThrowingSequenceIsLoggedAndEnded) {
  LogRecorder log(app.log());
  auto failing = []() -> Sequence {
    // The wait moves the throw into app.Frame, which must catch it, log it and return normally.
    co_await NextFrame();
    throw std::runtime_error("boom");
  };
  host->StartSequence(failing());
  RunFrames(2);
  EXPECT_TRUE(log.Contains("sequence failed: boom"));
  EXPECT_EQ(app.scheduler().Count(), 0u);
}

}  // namespace
}  // namespace ww::core
