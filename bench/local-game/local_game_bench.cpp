// Whole local games of 16 players on one headless App, from the seating to the game summary:
// how many games a second the game's own code can play when nobody waits for a cut-scene.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/support/temp_folder.h"
#include "platform/headless/headless_services.h"
#include "platform/services/deployment.h"
#include "platform/services/http.h"
#include "scenes/scenes.h"
#include "table_bot.h"

namespace {

// No network: every request fails at the next poll, so the texts come from the data folder.
class OfflineHttp : public ww::services::Http {
 public:
  ww::services::HttpHandle Get(std::string, ww::services::HttpBody,
                               ww::services::HttpCallback done) override {
    return Queue(std::move(done));
  }
  ww::services::HttpHandle Post(std::string, ww::services::MultipartForm,
                                ww::services::HttpCallback done) override {
    return Queue(std::move(done));
  }
  void Cancel(const ww::services::HttpHandle& request) override {
    std::erase_if(open_, [&](const Open& open) { return open.transfer == request; });
  }
  std::size_t pending() const override { return open_.size(); }
  bool WaitForAll(double) override { return true; }
  void Poll(double) override {
    auto open = std::move(open_);
    open_.clear();
    for (Open& request : open) {
      request.transfer->done = true;
      request.transfer->progress = 1;
      request.transfer->response.error = "offline";
      if (request.done) request.done(request.transfer->response);
    }
  }

 private:
  struct Open {
    std::shared_ptr<ww::services::HttpTransfer> transfer;
    ww::services::HttpCallback done;
  };
  ww::services::HttpHandle Queue(ww::services::HttpCallback done) {
    open_.push_back({std::make_shared<ww::services::HttpTransfer>(), std::move(done)});
    return open_.back().transfer;
  }
  std::vector<Open> open_;
};

// One device for the whole run, its data folder in the temporary folder (TMPDIR; a folder in
// memory keeps the disk's fsync out of the figures).
struct Table {
  Table() : data("ww-local-bench"), source(WW_SOURCE_DIR), app(ww::core::AppOptions{.seed = 1}) {
    ww::headless::InstallHeadlessServices(app, data.path());
    app.services().Set<ww::services::Http>(std::make_unique<OfflineHttp>());
    app.services().Set<ww::services::Deployment>(std::make_unique<ww::services::Deployment>());
    ww::scenes::RegisterScenes(app.scenes(), {source / "assets"});
    app.skipCutscenes = true;
    bot = std::make_unique<ww::bench::TableBot>(app, source);
  }
  ww::bench::TempFolder data;
  std::filesystem::path source;
  ww::core::App app;
  std::unique_ptr<ww::bench::TableBot> bot;
};

void Report(benchmark::State& state, const Table& table, long games) {
  state.counters["games"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
  state.counters["frames/game"] =
      games ? static_cast<double>(table.bot->frames()) / static_cast<double>(games) : 0;
}

// What a table does between two games: the summary's restart opens the screen again, seated.
void RestartAndPlay(benchmark::State& state) {
  Table table;
  long games = 0;
  for (auto _ : state) {
    if (!table.bot->Open() || !table.bot->Play()) {
      state.SkipWithError("the game did not reach its summary");
      break;
    }
    ++games;
  }
  Report(state, table, games);
}
BENCHMARK(RestartAndPlay)->Unit(benchmark::kMillisecond);

// The game alone, from the start button to the summary; the restart is left out of the time.
void Play(benchmark::State& state) {
  Table table;
  long games = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool opened = table.bot->Open();
    state.ResumeTiming();
    if (!opened || !table.bot->Play()) {
      state.SkipWithError("the game did not reach its summary");
      break;
    }
    ++games;
  }
  Report(state, table, games);
}
BENCHMARK(Play)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
