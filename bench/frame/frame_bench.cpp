// One headless frame of an App with 200 behaviours and 500 widgets: the engine's own cost per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/app.h"
#include "platform/ui/canvas.h"

namespace {

// Typical game components: count in Update and FixedUpdate, and one in four runs a sequence.
class Ticker : public ww::core::Behaviour {
 public:
  void Update() override { ++updates; }
  void FixedUpdate() override { ++steps; }
  void Start() override {
    if (updates % 4 == 0) StartSequence(Blink());
  }
  ww::core::Sequence Blink() {
    for (;;) {
      co_await ww::core::Seconds(0.25);
      on = !on;
      co_await ww::core::NextFrame();
    }
  }
  long updates = 0, steps = 0;
  bool on = false;
};

void BuildScene(ww::core::Scene& scene) {
  auto& canvas = scene.Add<ww::ui::Canvas>(ww::ui::Canvas::kObjectName);
  for (int panel = 0; panel < 50; ++panel) {
    auto& box = canvas.root().AddChild(std::make_unique<ww::ui::Panel>("panel" + std::to_string(panel)));
    for (int item = 0; item < 9; ++item) {
      auto& button =
          box.AddChild(std::make_unique<ww::ui::Button>("button" + std::to_string(panel * 9 + item)));
      button.rect.position = {static_cast<float>(item * 40), 0};
    }
  }
  for (int i = 0; i < 199; ++i) scene.Add<Ticker>("Ticker" + std::to_string(i));
}

void HeadlessFrame(benchmark::State& state) {
  ww::core::App app;
  app.scenes().RegisterTest("Bench", BuildScene);
  app.LoadScene("Bench");
  app.Frame(1.0 / 60);
  auto* canvas = app.FindAs<ww::ui::Canvas>(ww::ui::Canvas::kObjectName);
  int frame = 0;
  for (auto _ : state) {
    // A press and release every few frames, as a player's taps would come.
    if (frame % 30 == 0) canvas->PointerDown({500, 300});
    if (frame % 30 == 5) canvas->PointerUp({500, 300});
    app.Frame(1.0 / 60);
    ++frame;
  }
  state.counters["behaviours"] = static_cast<double>(app.scene()->size());
}
BENCHMARK(HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
