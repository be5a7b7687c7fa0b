// The runner's online commands: `device NAME` names the first App and makes, keeps and switches
// further ones; `realtime start` hands every device to the program once.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/script/scenario_runner.h"

namespace ww::script {
namespace {

// Runs scripts through a ScenarioRunner whose two hooks only record: one notes the name and
// returns a new App, the other notes the devices it was handed. The hooks capture this, so the
// object must stay where it was built. The first App and both streams are declared before the
// runner, which is constructed from them. Run returns 0 on success and 2 for a bad script.
struct OnlineRunner {
  OnlineRunner() {
    runner.makeDevice = [this](const std::string& name) {
      made.push_back(name);
      return std::make_unique<core::App>();
    };
    runner.startRealtime = [this](const std::vector<core::App*>& devices) {
      started.push_back(devices);
      return Outcome::Ok();
    };
  }
  int Run(const std::string& script) { return runner.Run(script, "online.wws"); }

  core::App first;
  std::ostringstream out;
  std::ostringstream err;
  ScenarioRunner runner{first, out, err};
  std::vector<std::string> made;
  std::vector<std::vector<core::App*>> started;
};

TEST(OnlineCommandsTest, TheFirstNameIsTheFirstAppAndANewNameMakesADevice) {
  OnlineRunner online;
  // The first name goes to the App that already exists, so the factory is not called.
  ASSERT_EQ(online.Run("device alice\nframes 1"), 0) << online.err.str();
  EXPECT_EQ(&online.runner.app(), &online.first);
  EXPECT_TRUE(online.made.empty());
  // The names outlast a single Run. Returning to bob after carol must not call the factory again,
  // which is why bob is listed once and still has his two frames.
  ASSERT_EQ(online.Run("device bob\nframes 2\ndevice carol\ndevice bob"), 0) << online.err.str();
  EXPECT_EQ(online.made, (std::vector<std::string>{"bob", "carol"}));
  core::App& bob = online.runner.app();
  EXPECT_NE(&bob, &online.first);
  EXPECT_EQ(bob.clock().frameCount, 2u) << "switching back finds the same device";
  EXPECT_TRUE(bob.skipCutscenes);
  ASSERT_EQ(online.Run("device alice"), 0);
  EXPECT_EQ(&online.runner.app(), &online.first);
}

TEST(OnlineCommandsTest, RealtimeStartHandsOverEveryDeviceOnce) {
  OnlineRunner online;
  ASSERT_EQ(online.Run("device alice\ndevice bob\nrealtime start"), 0) << online.err.str();
  ASSERT_EQ(online.started.size(), 1u);
  EXPECT_EQ(online.started[0].size(), 2u);
  EXPECT_EQ(online.started[0][0], &online.first);
  // The running service is remembered across scripts, while line numbers start again at 1 with
  // each Run.
  EXPECT_EQ(online.Run("realtime start"), 2);
  EXPECT_EQ(online.err.str(), "online.wws:1: the realtime service is already running\n");
}

TEST(OnlineCommandsTest, WhatCannotWorkIsABadScript) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"device ../x", "online.wws:1: a device name holds letters, digits, - and _ only\n"},
      {"device", "online.wws:1: device takes 1 arguments, got 0\n"},
      {"realtime stop", "online.wws:1: realtime takes start\n"},
  };
  for (const auto& c : cases) {
    // A new runner for each case, so err holds that case's message alone.
    OnlineRunner online;
    EXPECT_EQ(online.Run(c.script), 2) << c.script;
    EXPECT_EQ(online.err.str(), c.error);
  }
  core::App app;
  std::ostringstream out, err;
  ScenarioRunner bare(app, out, err);
  EXPECT_EQ(bare.Run("device a\ndevice b", "bare.wws"), 2);
  EXPECT_EQ(err.str(), "bare.wws:2: this program cannot make further devices\n");
}

}  // namespace
}  // namespace ww::script
