// The bot's moves through the phases of a local game.
#include "table_bot.h"

#include <fstream>
#include <sstream>

#include "platform/headless/scripted_keyboard.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"

namespace ww::bench {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kOpenFrames = 600;
// A game of 16 players takes a few hundred moves; more means the bot is stuck.
constexpr int kMostMoves = 5000;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TableBot::TableBot(core::App& app, const std::filesystem::path& sourceDir) : app_(app) {
  auto& prefs = app.Get<services::Prefs>();
  prefs.SetInt("firstTimeDataDownloaded", 1);
  prefs.SetInt("welcome", 1);
  prefs.SetInt("cultsNumber", kTeams);
  prefs.SetInt("language", kEnglishExtended);
  prefs.SetInt("totalPlayers", kPlayers);
  std::string seats = "<players>";
  for (int i = 1; i <= kPlayers; ++i) {
    const std::string name = "PLAYER" + std::to_string(i);
    prefs.SetString("player" + std::to_string(i) + "Name", name);
    seats += "<player seat=\"" + std::to_string(i) + "\">" + name + "</player>";
  }
  auto& storage = app.Get<services::Storage>();
  storage.Write("playerPositions.xml", seats + "</players>");
  const auto content = sourceDir / "content/GameFiles";
  storage.CreateDirectory("/Languages/");
  storage.CreateDirectory("/Dictionaries/");
  storage.Write("/Languages/english.xml", ReadFile(content / "LanguageFiles/english.xml"));
  const std::string list = "English - Extended dictionary.txt";
  storage.Write("/Dictionaries/" + list, ReadFile(content / "Wordlists" / list));
}

void TableBot::Frame() {
  app_.Frame(kFrame);
  ++frames_;
}

bool TableBot::Open() {
  app_.LoadScene("Gameplay");
  for (int frame = 0; frame < kOpenFrames; ++frame) {
    Frame();
    manager_ = app_.FindAs<local_game::GameplayManager>(local_game::GameplayManager::kObjectName);
    if (manager_ && manager_->players.size() == kPlayers) break;
  }
  canvas_ = app_.FindAs<ui::Canvas>(ui::Canvas::kObjectName);
  widgets_.clear();
  return manager_ && canvas_ && manager_->players.size() == kPlayers;
}

// Widgets are looked up once per scene: a lookup walks the whole tree, a game makes thousands.
ui::Widget* TableBot::Widget(const char* name) {
  auto [at, added] = widgets_.try_emplace(name, nullptr);
  if (added) at->second = canvas_->Find(name);
  return at->second;
}

bool TableBot::Shown(const char* name) {
  const ui::Widget* found = Widget(name);
  return found && found->ActiveInHierarchy();
}

void TableBot::Click(const char* button) {
  ui::Widget* widget = Widget(button);
  if (!widget) return;
  canvas_->PressWidget(*widget);
  canvas_->ReleaseWidget(*widget);
  Frame();
}

void TableBot::Tap(local_game::Player& player) {
  canvas_->PressWidget(player.token());
  canvas_->ReleaseWidget(player.token());
  Frame();
}

local_game::Player* TableBot::FirstLiving(bool sane, const local_game::Player* besides) const {
  for (local_game::Player* player : manager_->nightOrder) {
    if (player->state().alive && player->state().goodOrientation == sane && player != besides) return player;
  }
  return nullptr;
}

bool TableBot::Play() {
  Click("letsGoButton");
  Click("ChangeCommonWordOkButton");
  for (int move = 0; move < kMostMoves; ++move) {
    if (Shown("gameSummary")) return true;
    if (!Move()) return false;
  }
  return false;
}

bool TableBot::Move() {
  if (Shown("suddenDeath")) {
    SuddenDeath();
  } else if (Shown("showRole")) {
    // The hold is the show-role button's own business; the table only needs what it leads to.
    manager_->ShowRoleButton();
    Frame();
    if (Shown("okButton")) Click("okButton");
  } else if (Shown("nightGuess") || Shown("nightGuessCultResponse")) {
    NightTurn();
  } else if (Shown("dayStart")) {
    Click("StartTimerButton");
    WriteWords();
  } else if (Shown("voteSummary")) {
    Click("VoteSummaryOkButton");
  } else if (Shown("voting")) {
    Vote();
  } else if (Shown("nextDayStarts")) {
    Click("NextDayStartsOkButton");
  } else if (Shown("cultistsGuessSummary")) {
    Click("CultistsAttemptSummaryOkButton");
  } else {
    return false;
  }
  return true;
}

void TableBot::WriteWords() {
  auto& keyboard = dynamic_cast<headless::ScriptedKeyboard&>(app_.Get<services::Keyboard>());
  for (local_game::Player* player : manager_->nightOrder) {
    if (!player->state().alive) continue;
    Tap(*player);
    keyboard.Type("word" + std::to_string(manager_->state().dayNum));
    Frame();
  }
  Click("timerSkipButton");
}

void TableBot::Vote() {
  const bool wildDay = manager_->state().dayNum % 2 == 1;
  local_game::Player* target = FirstLiving(!wildDay);
  if (!target) target = FirstLiving(wildDay);
  if (!target) return Click("EqualVotesButton");
  Tap(*target);
  Click("killPlayerButton");
}

void TableBot::NightTurn() {
  local_game::Player& player = *manager_->nightOrder[static_cast<std::size_t>(manager_->state().playerTurn)];
  if (Shown("nightGuessCultResponse")) return ChooseVictim(player);
  if (!player.state().alive) return Click("nightGuessNoIdeaButton");
  if (!player.state().goodOrientation) return WildNightTurn(player);
  local_game::Player* funniest = FirstLiving(true, &player);
  if (!funniest) return Click("nightGuessNoIdeaButton");
  Tap(*funniest);
  Click("nightGuessGuessButton");
}

void TableBot::WildNightTurn(local_game::Player& player) {
  for (local_game::Player* partner : manager_->nightOrder) {
    if (partner != &player && partner->state().cultNumber == player.state().cultNumber) {
      Tap(*partner);
      return Click("nightGuessSubmitButton");
    }
  }
  Click("nightGuessNoIdeaButton");
}

void TableBot::ChooseVictim(const local_game::Player& player) {
  if (manager_->state().markForKill) {
    if (local_game::Player* victim = FirstLiving(true, &player)) Tap(*victim);
  }
  Click("cultistsGuessResultButton");
}

void TableBot::SuddenDeath() {
  local_game::Player* first = FirstLiving(true);
  local_game::Player* second = first ? FirstLiving(true, first) : nullptr;
  if (!second) second = FirstLiving(false);
  if (!first) first = FirstLiving(false, second);
  Click("handshakeButtonUI");
  if (first) Tap(*first);
  if (second) Tap(*second);
}

}  // namespace ww::bench
