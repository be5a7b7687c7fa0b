// The bot's moves through the phases of a local game.
#include "table_bot.h"

#include <fstream>
#include <sstream>

#include "platform/services/prefs.h"
#include "platform/services/storage.h"

namespace ww::bench {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kOpenFrames = 600;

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
  prefs.SetInt("totalPlayers", kPlayers);
  prefs.SetInt("language", kEnglishExtended);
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
  return manager_ && canvas_ && manager_->players.size() == kPlayers;
}

void TableBot::Click(const std::string& button) {
  ui::Widget* widget = canvas_->Find(button);
  if (!widget) return;
  canvas_->PressWidget(*widget);
  canvas_->ReleaseWidget(*widget);
  Frame();
}

void TableBot::Tap(local_game::Player& player) {
  canvas_->PressWidget(player.token());
  Frame();
  canvas_->ReleaseWidget(player.token());
  Frame();
}

bool TableBot::Meeting() {
  for (std::size_t turn = 0; turn < manager_->nightOrder.size(); ++turn) {
    manager_->ShowRoleButton();
    manager_->PlayerMeetingOkButton();
  }
  return true;
}

bool TableBot::PlayGame() {
  if (!Open()) return false;
  Click("letsGoButton");
  Click("ChangeCommonWordOkButton");
  return Meeting();
}

}  // namespace ww::bench
