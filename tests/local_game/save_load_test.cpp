// Saved games across Apps: a night state of two teams comes back in a new App over the same data folder
// with roles, flags, choices and the panel shown, each team's recognition rebuilt, and no autosave
// written by the start of the load; a slot outlives a writer killed in the middle of a save; the
// autosave of a frame holds its last step.
#include "local_game/save_load.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "local_game/gameplay_manager.h"
#include "local_game/player.h"
#include "platform/codec/utf8.h"
#include "platform/services/file_io.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "roster/load_game.h"
#include "roster/save_slot.h"
#include "text/text_scene_fixture.h"

namespace ww::testing {
namespace {

using local_game::GameplayManager;
using local_game::Player;

constexpr double kFrame = 1.0 / 60;
constexpr int kDictionary = 15;

class SavedGames : public ::testing::Test {
 protected:
  void SetUp() override { data = MakeTempFolder("ww-saves"); }
  void TearDown() override { std::filesystem::remove_all(data); }

  // A device that never reaches a server, with six players of the library seated on seats 1 to 6
  // by the seat file, two WILD teams and a word list.
  std::unique_ptr<Device> NewDevice(const std::vector<std::string>& names = {"Ana", "Bela", "Cili", "Dani",
                                                                             "Edit", "Feri"}) {
    auto device = std::make_unique<Device>(data, "http://127.0.0.1:1/");
    auto& storage = device->app.Get<services::Storage>();
    auto& prefs = device->app.Get<services::Prefs>();
    storage.Write("/Languages/english.xml", LanguageFile(""));
    storage.Write("/Languages/hungarian.xml", LanguageFile(""));
    storage.Write("/Dictionaries/" + std::string(text::DictionaryName(kDictionary)) + ".txt",
                  "apple\nplum\npear\nfig\nlime");
    prefs.SetInt("language", kDictionary);
    prefs.SetInt("firstTimeDataDownloaded", 1);
    prefs.SetInt("welcome", 1);
    prefs.SetInt("cultsNumber", 2);
    prefs.SetInt("totalPlayers", static_cast<int>(names.size()));
    std::string seats = "<players>";
    for (std::size_t i = 0; i < names.size(); ++i) {
      prefs.SetString("player" + std::to_string(i + 1) + "Name", names[i]);
      seats += "<player seat=\"" + std::to_string(i + 1) + "\">" + codec::ToUpper(names[i]) + "</player>";
    }
    storage.Write("playerPositions.xml", seats + "</players>");
    return device;
  }

  // Opens the local game; with a slot asked for, the request is made before the start-up reads it.
  GameplayManager& Open(Device& device, std::optional<bool> loadAutosave = std::nullopt) {
    device.app.LoadScene("Gameplay");
    device.app.Frame(kFrame);
    if (loadAutosave) {
      auto* loadGame = device.app.FindAs<roster::LoadGame>(roster::LoadGame::kObjectName);
      loadGame->load = true;
      loadGame->autosave = *loadAutosave;
    }
    EXPECT_TRUE(device.Open("Gameplay"));
    for (int frame = 0; frame < 5; ++frame) device.app.Frame(kFrame);
    return *device.app.FindAs<GameplayManager>(GameplayManager::kObjectName);
  }

  static Player& Named(GameplayManager& manager, const std::string& name) {
    for (Player* player : manager.players) {
      if (player->state().playerName == name) return *player;
    }
    throw std::runtime_error("nobody named " + name);
  }

  static ui::Widget& Widget(Device& device, const char* name) {
    return device.app.FindAs<ui::Canvas>(ui::Canvas::kObjectName)->Require<ui::Widget>(name);
  }

  std::string Slot(Device& device, const char* file) {
    return device.app.Get<services::Storage>().Read(file).value_or("");
  }

  std::filesystem::path data;
};

std::vector<Player*> Team(GameplayManager& manager, int team) {
  std::vector<Player*> members;
  for (Player* player : manager.nightOrder) {
    if (player->state().cultNumber == team) members.push_back(player);
  }
  return members;
}

// The state a night turn leaves: the third player's turn of the first night, team 1 recognised on
// both sides, team 2 on one, a SANE pick, a victim chosen, a dead player, and the guess panel up.
void PlayIntoTheNight(Device& device, GameplayManager& manager) {
  manager.StartGame();
  ASSERT_EQ(manager.nightOrder.size(), 6u) << "the game did not start";
  ASSERT_EQ(Team(manager, 1).size(), 2u);
  ASSERT_EQ(Team(manager, 2).size(), 2u);
  manager.ChangeCommonWordOkButton();
  manager.state().phase = rules::Phase::Night;
  manager.state().playerTurn = 2;
  manager.state().nightGuessBool = true;
  manager.state().markForKill = true;
  manager.state().correctGuess = true;
  const std::vector<Player*> team1 = Team(manager, 1);
  team1[0]->state().partnerGuessed = team1[1]->state().partnerGuessed = true;
  team1[0]->state().partnerGuesses = {manager.IndexOf(team1[1])};
  team1[1]->state().playerMarkedForKill = manager.IndexOf(manager.nightOrder[5]);
  team1[1]->state().markedByCultNum = 1;
  manager.nightOrder[5]->state().marked = manager.nightOrder[5]->state().marked3 = true;
  manager.nightOrder[0]->wordsText->text = "APPLE\nPEAR";
  manager.nightOrder[1]->wordsText->text = "\nFIG";
  manager.nightOrder[2]->wordsText->text = "PLUM";
  Player& guesser = *Team(manager, 2).front();
  guesser.state().partnerGuessed = true;
  guesser.state().partnerGuesses = {manager.IndexOf(team1[0]), manager.IndexOf(manager.nightOrder[0])};
  for (Player* p : manager.nightOrder) {
    if (p->state().goodOrientation) {
      p->state().cultGuesses = {manager.IndexOf(team1[0])};
      p->state().cultsGuessed = {1};
      p->state().alive = false;
      p->state().skipPlayer = true;
      break;
    }
  }
  auto* canvas = device.app.FindAs<ui::Canvas>(ui::Canvas::kObjectName);
  canvas->Require<ui::Widget>("playerMeeting").SetActive(false);
  canvas->Require<ui::Widget>("nightGuess").SetActive(true);
  canvas->Require<ui::Label>("nightGuessText").text = "Who is your partner?";
  canvas->Require<ui::Button>("nightGuessSubmitButton").interactable = true;
  manager.SaveData(false);
}

std::vector<std::string> Names(const GameplayManager& manager,
                               const std::vector<rules::PlayerIndex>& players) {
  std::vector<std::string> names;
  for (rules::PlayerIndex p : players) names.push_back(manager.state().at(p).playerName);
  return names;
}

std::string VictimOf(const GameplayManager& manager, const Player& player) {
  const rules::PlayerIndex victim = player.state().playerMarkedForKill;
  return victim == rules::kNobody ? "" : manager.state().at(victim).playerName;
}

// Two steps and a save from the menu inside one frame.
core::Sequence TwoStepsAndAMenuSave(GameplayManager& manager, services::Storage& storage,
                                    std::string& saved) {
  co_await core::NextFrame();
  manager.state().dayNum = 7;
  manager.SaveData(true);
  manager.state().dayNum = 8;
  manager.SaveData(true);
  manager.SaveData(false);
  saved = storage.Read("save.xml").value_or("");
}

// The autosave is written once a frame: once the frame is over it holds what the last step left;
// the menu's save does not wait for the end of the frame.
TEST_F(SavedGames, TheAutosaveOfAFrameHoldsItsLastStepAndAMenuSaveIsWrittenAtOnce) {
  auto device = NewDevice();
  GameplayManager& manager = Open(*device);
  std::string saved;
  manager.StartSequence(TwoStepsAndAMenuSave(manager, device->app.Get<services::Storage>(), saved));
  device->app.Frame(kFrame);
  EXPECT_NE(saved.find("<DayNum>8</DayNum>"), std::string::npos) << saved;
  EXPECT_NE(Slot(*device, "autosave.xml").find("<DayNum>8</DayNum>"), std::string::npos);
}

TEST_F(SavedGames, TwoTeamsAndADeadPlayerComeBackInANewApp) {
  struct Kept {
    std::string orientation;
    int cultNumber;
    bool goodOrientation, alive, partnerGuessed, marked, marked3, skipPlayer;
    std::vector<std::string> partnerGuesses, cultGuesses;
    std::vector<int> cultsGuessed;
    std::string victim;
    int markedByCultNum;
  };
  std::map<std::string, Kept> saved;
  std::string autosave;
  {
    auto device = NewDevice();
    GameplayManager& manager = Open(*device);
    ASSERT_EQ(manager.players.size(), 6u);
    ASSERT_NO_FATAL_FAILURE(PlayIntoTheNight(*device, manager));
    for (Player* p : manager.players) {
      saved[p->state().playerName] = {p->state().orientation,
                                      p->state().cultNumber,
                                      p->state().goodOrientation,
                                      p->state().alive,
                                      p->state().partnerGuessed,
                                      p->state().marked,
                                      p->state().marked3,
                                      p->state().skipPlayer,
                                      Names(manager, p->state().partnerGuesses),
                                      Names(manager, p->state().cultGuesses),
                                      p->state().cultsGuessed,
                                      VictimOf(manager, *p),
                                      p->state().markedByCultNum};
    }
    autosave = Slot(*device, "autosave.xml");
    ASSERT_FALSE(autosave.empty());
  }

  auto device = NewDevice();
  // The setup now offers three teams; the saved game keeps its two.
  device->app.Get<services::Prefs>().SetInt("cultsNumber", 3);
  GameplayManager& manager = Open(*device, /*loadAutosave=*/false);
  ASSERT_EQ(manager.players.size(), 6u);
  for (Player* p : manager.players) {
    SCOPED_TRACE(p->state().playerName);
    const Kept& k = saved.at(p->state().playerName);
    EXPECT_EQ(p->state().orientation, k.orientation);
    EXPECT_EQ(p->state().cultNumber, k.cultNumber);
    EXPECT_EQ(p->state().goodOrientation, k.goodOrientation);
    EXPECT_EQ(p->state().alive, k.alive);
    EXPECT_EQ(p->state().partnerGuessed, k.partnerGuessed);
    EXPECT_EQ(p->state().marked, k.marked);
    EXPECT_EQ(p->state().marked3, k.marked3);
    EXPECT_EQ(p->state().skipPlayer, k.skipPlayer);
    EXPECT_EQ(Names(manager, p->state().partnerGuesses), k.partnerGuesses);
    EXPECT_EQ(Names(manager, p->state().cultGuesses), k.cultGuesses);
    EXPECT_EQ(p->state().cultsGuessed, k.cultsGuessed);
    EXPECT_EQ(VictimOf(manager, *p), k.victim);
    EXPECT_EQ(p->state().markedByCultNum, k.markedByCultNum);
    EXPECT_EQ(p->cover->activeSelf, !k.alive);
    EXPECT_EQ(p->shocked->activeSelf, !k.alive);
    EXPECT_EQ(p->select->activeSelf, k.marked3);
  }
  EXPECT_FALSE(manager.state().day());
  EXPECT_FALSE(manager.state().movePlayers());
  EXPECT_TRUE(manager.state().nightGuessBool);
  EXPECT_TRUE(manager.state().markForKill);
  EXPECT_TRUE(manager.state().correctGuess);
  EXPECT_EQ(manager.state().playerTurn, 2);
  EXPECT_TRUE(Widget(*device, "nightGuess").activeSelf);
  EXPECT_FALSE(Widget(*device, "playerMeeting").activeSelf);
  EXPECT_FALSE(Widget(*device, "startUp").activeSelf);
  EXPECT_EQ(static_cast<ui::Label&>(Widget(*device, "nightGuessText")).text, "Who is your partner?");
  EXPECT_TRUE(static_cast<ui::Button&>(Widget(*device, "nightGuessSubmitButton")).interactable);
  // Team 1 recognised each other on both sides, team 2 on one: one team can still kill.
  EXPECT_EQ(manager.state().cultistsGuesses, (std::vector<float>{1, 0.5f}));
  EXPECT_EQ(manager.state().options.numberOfCults, 2);
  // The words come back from the word plates, for the magnified view and the edits.
  const std::pair<std::string, std::string> words[] = {{"APPLE", "PEAR"}, {"", "FIG"}, {"PLUM", ""}};
  for (std::size_t i = 0; i < std::size(words); ++i) {
    EXPECT_EQ(manager.nightOrder[i]->state().firstWord, words[i].first);
    EXPECT_EQ(manager.nightOrder[i]->state().secondWord, words[i].second);
  }
  EXPECT_EQ(Slot(*device, "autosave.xml"), autosave);
}

// The format has no escape for ",": a guessed name holding one comes back as two names, and
// since no player is called by either half, the guess is gone.
// The one table of each saved record also names the field scripts read: each element's value in a
// slot is what a script reads of the record under that name.
TEST_F(SavedGames, EverySavedElementIsAFieldScriptsReadWithTheSlotsValue) {
  auto device = NewDevice();
  GameplayManager& manager = Open(*device);
  ASSERT_NO_FATAL_FAILURE(PlayIntoTheNight(*device, manager));
  const auto slot = roster::ReadSlot(Slot(*device, "save.xml")).slot;
  ASSERT_TRUE(slot);
  const core::Fields controller = core::FieldsOf(manager);
  for (const roster::ControllerField& field : roster::ControllerFields()) {
    const auto value = controller.Get(field.field);
    ASSERT_TRUE(value) << field.element;
    if (const auto* flag = std::get_if<roster::SlotFlag roster::SlotController::*>(&field.slot)) {
      EXPECT_EQ(std::get<bool>(value->data), *(slot->gameplayManager.*(*flag))) << field.element;
    }
  }
  const core::Fields player = core::FieldsOf(*manager.players[0]);
  for (const roster::PlayerField& field : roster::PlayerFields()) {
    const auto value = player.Get(field.field);
    ASSERT_TRUE(value) << field.element;
    if (const auto* text = std::get_if<std::string roster::SlotPlayer::*>(&field.slot);
        text && field.kind == roster::SavedKind::Text) {
      EXPECT_EQ(std::get<std::string>(value->data), slot->players[0].*(*text)) << field.element;
    }
  }
}

TEST_F(SavedGames, ACommaInANameSplitsItOnTheWayBack) {
  const std::vector<std::string> names = {"Ana", "Kis,Pista", "Cili", "Dani", "Edit", "Feri"};
  {
    auto device = NewDevice(names);
    GameplayManager& manager = Open(*device);
    manager.StartGame();
    Named(manager, "ANA").state().partnerGuesses = {manager.IndexOf(&Named(manager, "KIS,PISTA")),
                                                    manager.IndexOf(&Named(manager, "CILI"))};
    manager.SaveData(false);
    EXPECT_NE(Slot(*device, "save.xml").find("<PartnerGuesses>KIS,PISTA,CILI</PartnerGuesses>"),
              std::string::npos);
  }
  auto device = NewDevice(names);
  GameplayManager& manager = Open(*device, false);
  ASSERT_FALSE(manager.state().movePlayers());
  EXPECT_EQ(Names(manager, Named(manager, "ANA").state().partnerGuesses), (std::vector<std::string>{"CILI"}));
}

// A slot that reads as XML but cannot belong to a game is refused before anything starts: the
// setup stays, with the message for a damaged slot, and the request is dropped.
TEST_F(SavedGames, ASlotNoGameCouldHaveWrittenLeavesTheSetup) {
  std::string good;
  {
    auto device = NewDevice();
    GameplayManager& manager = Open(*device);
    ASSERT_NO_FATAL_FAILURE(PlayIntoTheNight(*device, manager));
    good = Slot(*device, "save.xml");
  }
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  std::string twoPlayers = good;
  for (int cut = 0; cut < 4; ++cut) {
    const std::size_t first = twoPlayers.find("<Player>");
    twoPlayers.erase(first, twoPlayers.find("</Player>", first) + 9 - first);
  }
  const struct {
    const char* what;
    std::string slot;
    std::vector<std::string> seated;
  } cases[] = {
      {"a turn before the first player", replaced("<PlayerTurn>2<", "<PlayerTurn>-1<"), {}},
      {"a turn past the table", replaced("<PlayerTurn>2<", "<PlayerTurn>99<"), {}},
      {"day 0", replaced("<DayNum>1<", "<DayNum>0<"), {}},
      {"a seventh team", replaced("<CultNumber>1<", "<CultNumber>7<"), {}},
      {"two players", twoPlayers, {"Edit", "Feri"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto device = c.seated.empty() ? NewDevice() : NewDevice(c.seated);
    device->app.Get<services::Storage>().Write("save.xml", c.slot);
    core::LogRecorder log(device->app.log());
    GameplayManager& manager = Open(*device, false);
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
      return line.starts_with("save.xml cannot be loaded");
    }));
    EXPECT_TRUE(manager.state().movePlayers());
    EXPECT_TRUE(manager.nightOrder.empty());
    EXPECT_FALSE(device->app.FindAs<roster::LoadGame>(roster::LoadGame::kObjectName)->load);
    EXPECT_TRUE(Widget(*device, "popup").activeSelf);
    EXPECT_TRUE(Widget(*device, "startUp").activeSelf);
  }
}

// Waits (bounded) until the folder holds a temporary file of an atomic write.
bool WaitForTemporaryFile(const std::filesystem::path& folder) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (services::IsAtomicWriteTemporary(entry.path().filename().string())) return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

TEST_F(SavedGames, ASlotOutlivesAWriterKilledInTheMiddleOfASave) {
  {
    auto device = NewDevice();
    GameplayManager& manager = Open(*device);
    ASSERT_NO_FATAL_FAILURE(PlayIntoTheNight(*device, manager));
    const std::string before = Slot(*device, "save.xml");
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      for (;;) manager.SaveData(false);
    }
    const bool sawTemporary = WaitForTemporaryFile(data);
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(sawTemporary);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Slot(*device, "save.xml"), before);
  }
  auto device = NewDevice();
  GameplayManager& manager = Open(*device, false);
  EXPECT_FALSE(manager.state().movePlayers());
  EXPECT_EQ(manager.state().playerTurn, 2);
  EXPECT_TRUE(Widget(*device, "nightGuess").activeSelf);
}

}  // namespace
}  // namespace ww::testing
