// The benchmarks' table: its device, its data folder, and a player's presses and taps.
#include "local_table.h"

#include <fstream>
#include <sstream>

#include "platform/headless/headless_services.h"
#include "platform/services/deployment.h"
#include "platform/services/http.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "scenes/scenes.h"

namespace ww::bench {
namespace {

// Sets up a complete local game without a screen or network and drives it through its widgets. The
// constructor installs the services and writes the prefs and files that the game reads; Open then
// loads the scene and runs frames until all players are seated. Presses and taps go through the
// canvas and advance one frame each. The manager, the canvas and the cached widgets belong to the
// current scene, so a successful Open must come before any of them is used.
constexpr double kFrameSeconds = 1.0 / 60;
// The most frames Open waits for the seating, which is 10 seconds of game time at 60 frames a
// second.
constexpr int kOpenFrames = 600;

// A file that cannot be opened gives an empty string and no error.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// No network: every request fails at the next poll, so the texts come from the data folder.
class OfflineHttp : public services::Http {
 public:
  services::HttpHandle Get(std::string, services::HttpBody, services::HttpCallback done) override {
    return Queue(std::move(done));
  }
  services::HttpHandle Post(std::string, services::MultipartForm, services::HttpCallback done) override {
    return Queue(std::move(done));
  }
  void Cancel(const services::HttpHandle& request) override {
    // Removes the request together with its callback, so a later Poll does not report it.
    std::erase_if(open_, [&](const Open& open) { return open.transfer == request; });
  }
  std::size_t pending() const override { return open_.size(); }
  bool WaitForAll(double) override { return true; }
  void Poll(double) override {
    // The list is moved out first because a callback may start another request; that one joins the
    // fresh list and fails at the next Poll instead of disturbing this loop.
    auto open = std::move(open_);
    open_.clear();
    for (Open& request : open) {
      // The transfer is filled in before the callback runs, so a caller that looks at its handle
      // there sees a finished request.
      request.transfer->done = true;
      request.transfer->progress = 1;
      request.transfer->response.error = "offline";
      if (request.done) request.done(request.transfer->response);
    }
  }

 private:
  struct Open {
    std::shared_ptr<services::HttpTransfer> transfer;
    services::HttpCallback done;
  };
  services::HttpHandle Queue(services::HttpCallback done) {
    // The queue and the caller share one transfer, which is how the caller sees the result that
    // Poll writes.
    open_.push_back({std::make_shared<services::HttpTransfer>(), std::move(done)});
    return open_.back().transfer;
  }
  std::vector<Open> open_;
};

}  // namespace

// The data folder lies in the temporary folder (TMPDIR; a folder in memory keeps the disk's fsync
// out of the figures).
LocalTable::LocalTable(const std::filesystem::path& sourceDir)
    : data_("ww-local-bench"), app_(core::AppOptions{.seed = 1}) {
  headless::InstallHeadlessServices(app_, data_.path());
  // Set after the headless services are installed, so that this network is the last one
  // registered.
  app_.services().Set<services::Http>(std::make_unique<OfflineHttp>());
  app_.services().Set<services::Deployment>(std::make_unique<services::Deployment>());
  scenes::RegisterScenes(app_.scenes(), {sourceDir / "assets"});
  app_.skipCutscenes = true;
  auto& prefs = app_.Get<services::Prefs>();
  prefs.SetInt("firstTimeDataDownloaded", 1);
  prefs.SetInt("welcome", 1);
  prefs.SetInt("cultsNumber", kTeams);
  prefs.SetInt("language", kEnglishExtended);
  prefs.SetInt("totalPlayers", kPlayers);
  std::string seats = "<players>";
  for (int i = 1; i <= kPlayers; ++i) {
    const std::string name = "PLAYER" + std::to_string(i);
    prefs.SetString("player" + std::to_string(i) + "Name", name);
    // Adds an entry such as <player seat="1">PLAYER1</player>. The same name goes into the prefs,
    // so the seat file and the prefs agree.
    seats += "<player seat=\"" + std::to_string(i) + "\">" + name + "</player>";
  }
  auto& storage = app_.Get<services::Storage>();
  storage.Write("playerPositions.xml", seats + "</players>");
  const auto content = sourceDir / "content/GameFiles";
  storage.CreateDirectory("/Languages/");
  storage.CreateDirectory("/Dictionaries/");
  storage.Write("/Languages/english.xml", ReadFile(content / "LanguageFiles/english.xml"));
  // The file has the same name in the source tree and in the data folder.
  const std::string list = std::string(kWordList) + ".txt";
  storage.Write("/Dictionaries/" + list, ReadFile(content / "Wordlists" / list));
}

void LocalTable::SetOption(const char* key, int value) { app_.Get<services::Prefs>().SetInt(key, value); }

void LocalTable::Frame() {
  // Every frame goes through here, those of Open and of each press included, so frames() covers
  // the whole game.
  app_.Frame(kFrameSeconds);
  ++frames_;
}

bool LocalTable::Open() {
  app_.LoadScene("Gameplay");
  for (int frame = 0; frame < kOpenFrames; ++frame) {
    Frame();
    // Looked up again after each frame, since a pointer kept from an earlier scene must not be
    // used once LoadScene has replaced it.
    manager_ = app_.FindAs<local_game::GameplayManager>(local_game::GameplayManager::kObjectName);
    if (manager_ && manager_->players.size() == kPlayers) break;
  }
  canvas_ = app_.FindAs<ui::Canvas>(ui::Canvas::kObjectName);
  // The cached pointers lead into the previous scene's widgets and would dangle.
  widgets_.clear();
  // Tells a seated table apart from a loop that ran out of frames.
  return manager_ && canvas_ && manager_->players.size() == kPlayers;
}

ui::Widget* LocalTable::Widget(const char* name) {
  // A failed lookup is cached as well: a name not found the first time stays null until the next
  // Open. Widgets that appear later therefore need ClickMade.
  auto [at, added] = widgets_.try_emplace(name, nullptr);
  if (added) at->second = canvas_->Find(name);
  return at->second;
}

bool LocalTable::Shown(const char* name) {
  const ui::Widget* found = Widget(name);
  return found && found->ActiveInHierarchy();
}

void LocalTable::Press(ui::Widget& widget) {
  // Both halves of the press happen before the frame runs, so the game sees a whole click in one
  // frame.
  canvas_->PressWidget(widget);
  canvas_->ReleaseWidget(widget);
  Frame();
}

void LocalTable::Click(const char* button) {
  // When there is no such widget nothing is pressed and no frame runs.
  if (ui::Widget* widget = Widget(button)) Press(*widget);
}

void LocalTable::ClickMade(const std::string& button) {
  if (ui::Widget* widget = canvas_->Find(button)) Press(*widget);
}

// Players are tapped through their token's widget, the same path as a button press.
void LocalTable::Tap(local_game::Player& player) { Press(player.token()); }

}  // namespace ww::bench
