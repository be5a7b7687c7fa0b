// A table of five in the Gameplay scene, played through scenario lines with a content server over
// the repository's content: the role meeting, then the night the day's vote summary opens. BELA and
// CILI are the WILD pair of LIME; the night order is ANA, BELA, CILI, DANI, EDIT.
#pragma once

#include <gtest/gtest.h>

#include <sstream>

#include "local_game/gameplay_manager.h"
#include "platform/script/scenario_runner.h"
#include "table/script/table_commands.h"
#include "text/text_scene_fixture.h"

namespace ww::testing {

class NightTable : public ::testing::Test {
 protected:
  void SetUp() override {
    root = MakeTempFolder("ww-night");
    content::ServerSettings settings;
    settings.contentDir = std::filesystem::path(WW_SOURCE_DIR) / "content";
    settings.dataDir = root / "server";
    settings.port = 0;
    server = std::make_unique<content::ContentServer>(settings, [](std::string_view) {});
    ASSERT_TRUE(server->Start());
    NewApp();
  }
  void TearDown() override {
    runner.reset();
    device.reset();
    server->Stop();
    std::filesystem::remove_all(root);
  }

  // A new App over the same data folder, as after closing the game and starting it again.
  void NewApp() {
    runner.reset();
    device = std::make_unique<Device>(root / "device", server->baseUrl());
    runner = std::make_unique<script::ScenarioRunner>(device->app, out, err);
    table::AddTableCommands(*runner);
  }

  // Runs scenario lines against the device; a broken line fails the test with its message.
  void Play(const std::string& lines) { ASSERT_EQ(runner->Run(lines, "night"), 0) << err.str(); }

  local_game::GameplayManager& Manager() const {
    return *device->app.FindAs<local_game::GameplayManager>("GameplayManager");
  }
  local_game::Player& Seated(const char* name) const {
    for (local_game::Player* player : Manager().nightOrder) {
      if (player->state().playerName == name) return *player;
    }
    throw std::runtime_error(std::string("nobody seated as ") + name);
  }

  // Seats the five, sets the power and plays the common-word choice and the role meeting.
  void StartGame(int power = 0, const std::string& options = "") {
    Play(R"(seed 2
prefs set totalPlayers 5
prefs set player1Name Ana
prefs set player2Name Bela
prefs set player3Name Cili
prefs set player4Name Dani
prefs set player5Name Edit
prefs set welcome 1
open Gameplay
data write "/Dictionaries/English - Extended dictionary.txt" "apple\nplum\npear\nfig\nkiwi\nlime"
choose languageSelector 15
choose funniestPlayerPowerDropdown )" +
         std::to_string(power) + "\n" + options + R"(
drop ANA 1
drop BELA 4
drop CILI 7
drop DANI 10
drop EDIT 13
click letsGoButton
click ChangeCommonWordOkButton
)");
    for (int turn = 0; turn < 5; ++turn) Play("hold showRoleButton 1.1\nclick okButton\n");
    ASSERT_EQ(Seated("BELA").state().orientation, "LIME");
    ASSERT_EQ(Seated("CILI").state().orientation, "LIME");
  }

  // What the day and the closing of its vote summary leave: the day's panels and the night report
  // put away, the funniest count started afresh, and the first night turn open.
  void StartNight() {
    const auto& canvas = *device->app.FindAs<ui::Canvas>(ui::Canvas::kObjectName);
    for (const char* panel : {"dayStart", "voting", "cultistsGuessSummary"})
      canvas.Require<ui::Widget>(panel).SetActive(false);
    local_game::GameplayManager& manager = Manager();
    for (local_game::Player* player : manager.nightOrder) player->state().timesGuessed = 0;
    manager.state().phase = rules::Phase::Night;
    manager.state().playerTurn = 0;
    manager.PlayerMeeting();
    Play("frames 1\n");
  }

  // The turn of a player who passes.
  static std::string Pass() { return "hold showRoleButton 1.1\nclick nightGuessNoIdeaButton\n"; }
  // The turn of a SANE player who picks the funniest player.
  static std::string Pick(const std::string& funniest) {
    return "hold showRoleButton 1.1\ntap " + funniest + "\nclick nightGuessGuessButton\n";
  }
  // The turn of a SANE player who picks the funniest player and, under the funny swap, the player
  // the shock would pass to.
  static std::string PickAndSwap(const std::string& funniest, const std::string& partner) {
    return Pick(funniest) + "tap " + partner + "\nclick saneFunnySwapOkButton\n";
  }
  // The turns of BELA and CILI when both recognise the other on the first night, with their victims.
  static std::string PairFindsItself(const std::string& belaVictim, const std::string& ciliVictim) {
    std::string turns;
    for (const auto& [partner, victim] : {std::pair{"CILI", belaVictim}, std::pair{"BELA", ciliVictim}}) {
      turns += std::string("hold showRoleButton 1.1\ntap ") + partner +
               "\nclick nightGuessSubmitButton\ntap " + victim + "\nclick cultistsGuessResultButton\n";
    }
    return turns;
  }

  std::filesystem::path root;
  std::unique_ptr<content::ContentServer> server;
  std::unique_ptr<Device> device;
  std::ostringstream out;
  std::ostringstream err;
  std::unique_ptr<script::ScenarioRunner> runner;
};

}  // namespace ww::testing
