// rules-sim: how many whole games of 16 players a second the rules alone play, and the same bot
// playing the same seeds through the local game's widgets, on one core.
//   rules-sim              the full measurement, at most a minute
//   rules-sim --seconds S  at most S seconds; --seconds 1 is the smoke run
// Its last line: games=N players=P games_per_s=X widget_games_per_s=Y ratio=Z
// The widget game's device keeps its data folder in TMPDIR, /dev/shm when TMPDIR is not set: the
// figures are the game's code, not the disk's fsyncs of every autosave.
#include <sched.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "local_game/word_list.h"
#include "rules/bot.h"
#include "text/dictionary/dictionary_table.h"
#include "widget_game.h"

namespace {

using Clock = std::chrono::steady_clock;
using ww::bench::LocalTable;

constexpr double kFullSeconds = 60;
constexpr int kMostMoves = 5000;

struct Rate {
  long games = 0;
  double seconds = 0;
  double perSecond() const { return seconds > 0 ? static_cast<double>(games) / seconds : 0; }
};

// The measurement keeps to one core, as a device's game does.
void PinToOneCore() {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) std::perror("rules-sim: sched_setaffinity");
}

int PowerOf(std::uint64_t seed) { return static_cast<int>(seed % 4); }

// The options and the word list the widget table plays with, as the rules see them.
ww::rules::GameState FreshGame() {
  std::ifstream in(std::string(WW_SOURCE_DIR) + "/content/GameFiles/Wordlists/" + LocalTable::kWordList +
                   ".txt");
  std::stringstream list;
  list << in.rdbuf();
  ww::rules::Options options;
  options.numberOfCults = LocalTable::kTeams;
  options.difficulty = 1;
  return ww::rules::NewGame(options, LocalTable::kPlayers,
                            ww::local_game::DrawableWords(ww::text::SplitWordList(list.str())));
}

// Game after game of the rules alone, each from the same fresh state, for the seconds given.
Rate PlayRules(double seconds, ww::rules::Result* results, std::size_t kept) {
  const ww::rules::GameState fresh = FreshGame();
  ww::rules::GameState game;
  Rate rate;
  const auto start = Clock::now();
  for (std::uint64_t seed = 1;; ++seed) {
    game = fresh;
    game.options.funniestPlayerPower = PowerOf(seed);
    ww::core::Random random(seed);
    ww::rules::Bot bot(seed);
    if (ww::rules::PlayGame(game, bot, random, kMostMoves) < 0)
      std::fprintf(stderr, "rules game %lu did not end\n", static_cast<unsigned long>(seed));
    if (seed <= kept) results[seed - 1] = game.result;
    ++rate.games;
    // The clock is read every so often: it costs as much as a small part of a game.
    if (rate.games % 64 != 0) continue;
    rate.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (rate.seconds >= seconds) return rate;
  }
}

// Game after game through the widgets for the seconds given, and at least one; each game's outcome.
std::optional<Rate> PlayWidgets(double seconds, std::vector<ww::rules::Result>& results) {
  LocalTable table(WW_SOURCE_DIR);
  Rate rate;
  const auto start = Clock::now();
  for (std::uint64_t seed = 1; rate.games == 0 || rate.seconds < seconds; ++seed) {
    table.SetOption("FunniestPlayerPower", PowerOf(seed));
    table.app().random().Seed(seed);
    ww::rules::Bot bot(seed);
    ww::bench::WidgetGame game(table, bot);
    if (!table.Open() || !game.Play()) {
      std::fprintf(stderr, "rules-sim: the widget game of seed %lu got stuck\n",
                   static_cast<unsigned long>(seed));
      return std::nullopt;
    }
    results.push_back(table.manager().state().result);
    ++rate.games;
    rate.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  return rate;
}

std::optional<double> ParseBudget(int argc, char** argv) {
  double budget = kFullSeconds;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) != "--seconds" || i + 1 == argc) return std::nullopt;
    budget = std::atof(argv[++i]);
  }
  if (budget <= 0) return std::nullopt;
  return budget;
}

}  // namespace

int main(int argc, char** argv) {
  const auto budget = ParseBudget(argc, argv);
  if (!budget) {
    std::fprintf(stderr, "usage: rules-sim [--seconds S], S a positive number\n");
    return 2;
  }
  PinToOneCore();
  if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
  // Each takes half of the time.
  std::vector<ww::rules::Result> widgetResults;
  const auto widget = PlayWidgets(*budget / 2, widgetResults);
  if (!widget) return 1;
  std::vector<ww::rules::Result> rulesResults(widgetResults.size());
  const Rate rules = PlayRules(*budget / 2, rulesResults.data(), rulesResults.size());
  long same = 0;
  for (std::size_t i = 0; i < widgetResults.size() && i < static_cast<std::size_t>(rules.games); ++i)
    same += widgetResults[i] == rulesResults[i];
  std::printf("widget: %ld games in %.2f s; rules: %ld games in %.2f s; same outcome for %ld of %zu seeds\n",
              widget->games, widget->seconds, rules.games, rules.seconds, same, widgetResults.size());
  std::printf("games=%ld players=%d games_per_s=%.0f widget_games_per_s=%.2f ratio=%.0f\n", rules.games,
              LocalTable::kPlayers, rules.perSecond(), widget->perSecond(),
              rules.perSecond() / widget->perSecond());
  return 0;
}
