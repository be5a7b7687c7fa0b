// Whole local games of 16 players on one headless App, from the seating to the game summary:
// how many games a second the game's own code can play when nobody waits for a cut-scene.
#include <benchmark/benchmark.h>

#include "table_bot.h"

namespace {

struct Table {
  Table() : table(WW_SOURCE_DIR), bot(table) {}
  ww::bench::LocalTable table;
  ww::bench::TableBot bot;
};

void Report(benchmark::State& state, const Table& table, long games) {
  state.counters["games"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
  state.counters["frames/game"] =
      games ? static_cast<double>(table.table.frames()) / static_cast<double>(games) : 0;
}

// What a table does between two games: the summary's restart opens the screen again, seated.
void RestartAndPlay(benchmark::State& state) {
  Table table;
  long games = 0;
  for (auto _ : state) {
    if (!table.table.Open() || !table.bot.Play()) {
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
    const bool opened = table.table.Open();
    state.ResumeTiming();
    if (!opened || !table.bot.Play()) {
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
