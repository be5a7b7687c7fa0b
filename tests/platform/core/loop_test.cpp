// The frame loop: fixed steps per frame at several frame rates and time scales, and the order
// in which behaviours take part.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "platform/core/app.h"

namespace ww::core {
namespace {

class StepCounter : public Behaviour {
 public:
  int fixedSteps = 0;
  int updates = 0;
  std::vector<std::string>* trace = nullptr;
  void Start() override { Note("start"); }
  void FixedUpdate() override {
    ++fixedSteps;
    Note("fixed");
  }
  void Update() override {
    ++updates;
    Note("update");
  }
  void OnDestroy() override { Note("destroy"); }

 private:
  void Note(const char* what) {
    if (trace) trace->push_back(name() + ":" + what);
  }
};

StepCounter& AddCounter(App& app, const std::string& name = "Counter") {
  app.scenes().RegisterTest("Loop", [name](Scene& scene) { scene.Add<StepCounter>(name); });
  app.LoadScene("Loop");
  app.Frame(0);  // the load happens at the end of this frame
  return *app.FindAs<StepCounter>(name);
}

struct RateCase {
  double fps;
  double timeScale;
  int frames;
  int expectedSteps;
};

void PrintTo(const RateCase& c, std::ostream* out) { *out << c.fps << " fps at time scale " << c.timeScale; }

class FixedSteps : public testing::TestWithParam<RateCase> {};

TEST_P(FixedSteps, MatchGameTimeOverWholeSeconds) {
  const RateCase c = GetParam();
  App app;
  StepCounter& counter = AddCounter(app);
  app.clock().timeScale = c.timeScale;
  for (int i = 0; i < c.frames; ++i) app.Frame(1.0 / c.fps);
  EXPECT_EQ(counter.fixedSteps, c.expectedSteps);
  EXPECT_EQ(counter.updates, c.frames);
  EXPECT_NEAR(app.clock().unscaledTime, c.frames / c.fps, 1e-9);
  EXPECT_NEAR(app.clock().time, c.frames / c.fps * c.timeScale, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Rates, FixedSteps,
                         testing::Values(RateCase{30, 1, 30, 50}, RateCase{60, 1, 60, 50},
                                         RateCase{144, 1, 144, 50}, RateCase{60, 0, 60, 0},
                                         RateCase{60, 2, 60, 100}, RateCase{144, 2, 288, 200}));

TEST(Loop, StepsPerFrameFollowTheFrameRate) {
  App app;
  StepCounter& counter = AddCounter(app);
  std::vector<int> perFrame;
  for (int i = 0; i < 6; ++i) {
    const int before = counter.fixedSteps;
    app.Frame(1.0 / 30);
    perFrame.push_back(counter.fixedSteps - before);
  }
  // 1/30 s is 1.67 steps: frames alternate so that no step is lost or doubled.
  EXPECT_EQ(perFrame, (std::vector<int>{1, 2, 2, 1, 2, 2}));
}

TEST(Loop, LongFrameIsCappedSoStepsDoNotSpiral) {
  App app;
  StepCounter& counter = AddCounter(app);
  app.Frame(5.0);
  EXPECT_NEAR(app.clock().unscaledTime, Clock::kMaximumDelta, 1e-9);
  EXPECT_EQ(counter.fixedSteps, 16);
}

TEST(Loop, StartRunsBeforeFirstStepAndDestroyAtTheEndOfTheFrame) {
  App app;
  std::vector<std::string> trace;
  StepCounter& counter = AddCounter(app, "A");
  counter.trace = &trace;
  app.Frame(0.02);
  counter.Destroy();
  app.Frame(0.02);  // destroyed before this frame: takes no part in it
  EXPECT_EQ(trace, (std::vector<std::string>{"A:start", "A:fixed", "A:update", "A:destroy"}));
  EXPECT_EQ(app.Find("A"), nullptr);
}

Sequence AskForTasksInAFrame(App& app, std::vector<std::string>& trace) {
  co_await NextFrame();
  app.AtFrameEnd([&] {
    trace.push_back("task");
    app.AtFrameEnd([&] { trace.push_back("task asked by a task"); });
  });
  co_await EndOfFrame();
  trace.push_back("end-of-frame sequence");
}

// A frame-end task sees what the whole frame did, end-of-frame sequences included, and one asked
// for while the tasks run is not put off to the next frame; between frames it runs at once.
TEST(Loop, FrameEndTasksRunAfterTheEndOfFrameSequencesOfTheirFrame) {
  App app;
  StepCounter& counter = AddCounter(app, "A");
  std::vector<std::string> trace;
  counter.StartSequence(AskForTasksInAFrame(app, trace));
  app.Frame(0.02);
  EXPECT_EQ(trace, (std::vector<std::string>{"end-of-frame sequence", "task", "task asked by a task"}));
  app.Frame(0.02);
  EXPECT_EQ(trace.size(), 3u) << "a task runs once";
  app.AtFrameEnd([&] { trace.push_back("between frames"); });
  EXPECT_EQ(trace.back(), "between frames");
}

}  // namespace
}  // namespace ww::core
