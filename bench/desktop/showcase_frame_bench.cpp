// Frame time of the showcase at 1920 × 1080 in a real window under a private Xvfb (Mesa's
// llvmpipe): input, App::Frame, drawing and the swap, as the player waits for them. Reports the
// median and the 99th percentile of 600 frames.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/desktop/desktop_services.h"
#include "platform/desktop/front_end.h"
#include "platform/desktop/xvfb.h"
#include "scenes/scenes.h"

namespace {

// Measures single frames of a live window and reports how they spread, not just their mean. The
// benchmark starts a private display, points the environment at it, loads the scene and steps the
// front end, first untimed and then once per iteration. Each step is timed by hand, and the same
// figure feeds both the library and the percentiles.
constexpr int kFrames = 600;
// These run before the timed loop, so the costs of the first frames stay out of the samples.
constexpr int kWarmUpFrames = 60;

// Takes a copy so that sorting leaves the caller's samples in order, and picks the nearest rank:
// of 600 samples, 0.5 gives index 300 and 0.99 gives 593. It needs at least one sample.
double Percentile(std::vector<double> samples, double share) {
  std::sort(samples.begin(), samples.end());
  const auto at = static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[at];
}

void ShowcaseFrame(benchmark::State& state) {
  // Declared first so that the display outlives the window opened on it.
  const ww::desktop::testing::XvfbServer server;
  if (server.display().empty()) {
    state.SkipWithError(server.error().c_str());
    return;
  }
  // The environment must be in place before the front end opens its window.
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const auto data = std::filesystem::temp_directory_path() / "wordward-bench-data";
  {
    // The inner scope destroys the front end and then the app before their data folder is removed.
    ww::core::App app;
    ww::desktop::InstallDesktopServices(app, data);
    ww::scenes::RegisterScenes(app.scenes(), {WW_ASSETS_DIR});
    app.LoadScene("Showcase");
    ww::desktop::FrontEnd frontEnd(app);
    ww::desktop::FrontEndOptions options;
    options.window = {1920, 1080, false, false};
    if (!frontEnd.Open(options)) {
      state.SkipWithError("no window");
      return;
    }
    for (int frame = 0; frame < kWarmUpFrames; ++frame) frontEnd.Step(1.0 / 60);
    std::vector<double> milliseconds;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      // The step is a fixed 1/60 s however long the frame really took, so a slow machine simulates
      // the same game time.
      frontEnd.Step(1.0 / 60);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      state.SetIterationTime(took.count());
      milliseconds.push_back(took.count() * 1000);
    }
    state.counters["median_ms"] = Percentile(milliseconds, 0.5);
    state.counters["p99_ms"] = Percentile(milliseconds, 0.99);
  }
  std::filesystem::remove_all(data);
}

// The fixed count makes the percentiles rest on 600 samples in every run; manual time makes the
// library use the value given to SetIterationTime.
BENCHMARK(ShowcaseFrame)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
