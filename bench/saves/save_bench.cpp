// The cost of one autosave at a full table of 16 players, as the game pays it after every step:
// the slot built from the live game and written atomically (temporary file, flush, rename). Beside
// it the slot's text alone and reading a slot back, so the file system's share shows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/support/temp_folder.h"
#include "local_game/gameplay_manager.h"
#include "local_game/save_load.h"
#include "platform/core/app.h"
#include "platform/headless/headless_services.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "roster/save_slot.h"
#include "scenes/scenes.h"
#include "text/dictionary/dictionary_table.h"

namespace {

constexpr int kPlayers = 16;
constexpr double kFrame = 1.0 / 60;

// The local game's scene with 16 players seated from the seat file and six WILD teams dealt. The
// text table is left out: it would fetch content first, and saving needs no texts.
class FullTable {
 public:
  FullTable() : data_("ww-save-bench") {
    ww::headless::InstallHeadlessServices(app_, data_.path());
    Prepare();
    ww::scenes::RegisterScenes(app_.scenes(), {std::filesystem::path(WW_SOURCE_DIR) / "assets"});
    app_.LoadScene("Gameplay");
    app_.Frame(kFrame);
    app_.Find("Localization")->Destroy();
    for (int frame = 0; frame < 5; ++frame) app_.Frame(kFrame);
    manager_ = app_.FindAs<ww::local_game::GameplayManager>(ww::local_game::GameplayManager::kObjectName);
    // Without texts to wait for, the start-up read the seat file before the name cards were made.
    manager_->LoadPositions();
    manager_->StartGame();
    saveLoad_ = app_.FindAs<ww::local_game::SaveLoad>(ww::local_game::SaveLoad::kObjectName);
    if (manager_->nightOrder.size() != kPlayers) throw std::runtime_error("the game did not start");
  }
  ww::local_game::SaveLoad& saveLoad() { return *saveLoad_; }
  std::string Slot() { return *app_.Get<ww::services::Storage>().Read(ww::roster::kAutosaveSlotFile); }

 private:
  void Prepare() {
    auto& prefs = app_.Get<ww::services::Prefs>();
    auto& storage = app_.Get<ww::services::Storage>();
    std::string seats = "<players>";
    std::string words;
    prefs.SetInt("totalPlayers", kPlayers);
    prefs.SetInt("cultsNumber", 6);
    prefs.SetInt("welcome", 1);
    for (int p = 1; p <= kPlayers; ++p) {
      const std::string name = "PLAYER" + std::to_string(p);
      prefs.SetString("player" + std::to_string(p) + "Name", name);
      seats += "<player seat=\"" + std::to_string(p) + "\">" + name + "</player>";
    }
    for (int w = 0; w < 40; ++w) words += (w ? "\n" : "") + std::string("word") + std::to_string(w);
    storage.Write("playerPositions.xml", seats + "</players>");
    storage.Write("/Dictionaries/" + std::string(ww::text::DictionaryName(0)) + ".txt", words);
  }

  ww::bench::TempFolder data_;
  ww::core::App app_;
  ww::local_game::GameplayManager* manager_ = nullptr;
  ww::local_game::SaveLoad* saveLoad_ = nullptr;
};

FullTable& Table() {
  static FullTable table;
  return table;
}

void Autosave16(benchmark::State& state) {
  auto& saveLoad = Table().saveLoad();
  for (auto _ : state) saveLoad.SaveData(true);
  state.counters["bytes"] = static_cast<double>(Table().Slot().size());
}
BENCHMARK(Autosave16)->Unit(benchmark::kMicrosecond);

void SlotText16(benchmark::State& state) {
  Table().saveLoad().SaveData(true);
  const ww::roster::Slot slot = *ww::roster::ReadSlot(Table().Slot()).slot;
  for (auto _ : state) benchmark::DoNotOptimize(ww::roster::WriteSlot(slot));
}
BENCHMARK(SlotText16)->Unit(benchmark::kMicrosecond);

void ReadSlot16(benchmark::State& state) {
  Table().saveLoad().SaveData(true);
  const std::string text = Table().Slot();
  for (auto _ : state) benchmark::DoNotOptimize(ww::roster::ReadSlot(text));
}
BENCHMARK(ReadSlot16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
