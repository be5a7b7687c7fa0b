// The pointer commands on the table and on widgets, and the seated players as roots of paths.
#include "table/script/table_commands.h"

#include <charconv>
#include <string>

#include "platform/ui/canvas.h"
#include "table/table_driver.h"

namespace ww::table {
namespace {

using script::Command;
using script::Outcome;
using script::ScenarioRunner;

// The whole text must be the number: "9" gives 9, while "9a", " 9", "0", "17" and an empty text
// give nothing.
std::optional<int> ParseSeat(const std::string& text) {
  int seat = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seat);
  if (error != std::errc{} || end != text.data() + text.size() || seat < 1 || seat > 16) return std::nullopt;
  return seat;
}

// Every pointer command presses in one frame, releases in the next, then runs one more frame.
Outcome PointerOn(ScenarioRunner& runner, std::string_view kind, ui::Widget& widget) {
  ui::Canvas& canvas = *runner.CurrentCanvas();
  // A tap runs both halves. A press stops after the first half and leaves the pointer down, so the
  // frames run before a later release count as the hold.
  if (kind != "release") {
    canvas.PressWidget(widget);
    // The press needs a frame of its own, or the widget would see press and release together and
    // no time would pass between them.
    runner.RunFrames(1);
  }
  if (kind == "press") return Outcome::Ok();
  canvas.ReleaseWidget(widget);
  runner.RunFrames(2);
  return Outcome::Ok();
}

// tap, press and release on a NAME that is no seated player reach the shown widget of that name.
Outcome WidgetGesture(ScenarioRunner& runner, std::string_view kind, const std::string& name) {
  // The result holds either the widget or the reason there is none; the reason ends the error line
  // below.
  auto found = runner.ShownWidget(name);
  if (auto* error = std::get_if<std::string>(&found)) {
    return Outcome::Failed(std::string(kind) + ": " + name + " is no seated player, and " + *error);
  }
  return PointerOn(runner, kind, *std::get<ui::Widget*>(found));
}

// Plays one gesture as raw pointer events: start and end points are worked out first, then the
// pointer goes down, moves and comes up. words[2] is read only for drop and move, the two kinds
// registered with a seat argument.
Outcome TableGesture(ScenarioRunner& runner, std::string_view kind, const Command& c) {
  const TableDriver* table = FindTableDriver(runner.app());
  ui::Canvas* canvas = runner.CurrentCanvas();
  if (!table || !canvas) return Outcome::Failed(std::string(kind) + ": this scene has no table");
  const std::string& player = c.words[1].text;
  const bool fromCard = kind == "drop";
  // A drop starts at a name card still in the list, the other kinds at a token that has a seat.
  const auto start = fromCard ? table->NameCardPoint(player) : table->TokenPoint(player);
  if (!start)
    return Outcome::Failed(std::string(kind) + ": no " + (fromCard ? "name card" : "seated token") + " of " +
                           player);
  // Kinds without a target end where they start, so tap and release send no move.
  std::optional<ui::Vec2> end = start;
  if (kind == "drop" || kind == "move") {
    const auto seat = ParseSeat(c.words[2].text);
    if (!seat) return Outcome::Bad(std::string(kind) + " takes a seat from 1 to 16");
    end = table->SeatPoint(*seat);
  } else if (kind == "unseat") {
    end = table->UnseatPoint();
  }
  // A release continues an earlier press, so it neither presses again nor runs a frame first.
  if (kind != "release") canvas->PointerDown(*start);
  // The table picks up a card or token only at the end of the press's frame. Without this frame
  // the move would come before anything is carried.
  runner.RunFrames(kind == "release" ? 0 : 1);
  if (kind == "press") return Outcome::Ok();
  if (*end != *start) canvas->PointerMove(*end);
  canvas->PointerUp(*end);
  runner.RunFrames(2);
  return Outcome::Ok();
}

// Gives the player as a value, or the text of the error when the scene has no table or nobody of
// that name sits on a seat.
std::variant<core::Value, std::string> SeatedPlayer(const ScenarioRunner& runner, std::string_view name) {
  const TableDriver* table = FindTableDriver(runner.app());
  if (!table) return "this scene has no table, so no player:" + std::string(name);
  const core::Reflectable* player = table->SeatedPlayer(name);
  if (!player) return "no seated player named " + std::string(name);
  return core::Value{player};
}

}  // namespace

void AddTableCommands(ScenarioRunner& runner) {
  // The lambdas copy kind, a pointer to a string literal that outlives the loop, but hold the
  // runner by reference, so they must not outlive it.
  for (const char* kind : {"drop", "move"}) {
    runner.AddCommand(kind, 2, 2,
                      [&runner, kind](const Command& c) { return TableGesture(runner, kind, c); });
  }
  runner.AddCommand("unseat", 1, 1,
                    [&runner](const Command& c) { return TableGesture(runner, "unseat", c); });
  for (const char* kind : {"tap", "press", "release"}) {
    runner.AddCommand(kind, 1, 1, [&runner, kind](const Command& c) {
      const TableDriver* table = FindTableDriver(runner.app());
      // Decided each time the command runs, since seating changes during a script. A seated player
      // takes precedence over a widget of the same name.
      if (table && table->TokenPoint(c.words[1].text)) return TableGesture(runner, kind, c);
      return WidgetGesture(runner, kind, c.words[1].text);
    });
  }
  runner.AddRoot("player:", [&runner](std::string_view name) { return SeatedPlayer(runner, name); });
}

}  // namespace ww::table
