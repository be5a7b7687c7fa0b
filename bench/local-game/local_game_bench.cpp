// Whole local games of 16 players on one headless App, from the seating to the game summary:
// how many games a second the game's own code can play when nobody waits for a cut-scene.
#include <benchmark/benchmark.h>

#include <filesystem>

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

std::filesystem::path TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ww-local-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void WholeGame(benchmark::State& state) {
  const std::filesystem::path data = TempFolder();
  const std::filesystem::path source = WW_SOURCE_DIR;
  {
    ww::core::App app(ww::core::AppOptions{.seed = 1});
    ww::headless::InstallHeadlessServices(app, data);
    app.services().Set<ww::services::Http>(std::make_unique<OfflineHttp>());
    app.services().Set<ww::services::Deployment>(std::make_unique<ww::services::Deployment>());
    ww::scenes::RegisterScenes(app.scenes(), {source / "assets"});
    app.skipCutscenes = true;
    ww::bench::TableBot bot(app, source);
    long games = 0;
    for (auto _ : state) {
      if (!bot.Open() || !bot.Play()) {
        state.SkipWithError("the game did not reach its summary");
        break;
      }
      ++games;
    }
    state.counters["games"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    state.counters["frames/game"] =
        games ? static_cast<double>(bot.frames()) / static_cast<double>(games) : 0;
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(WholeGame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
