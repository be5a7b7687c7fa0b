// The scenario runner's loop, frame stepping, scene opening and expectations.
#include "platform/script/scenario_runner.h"

#include <cmath>

#include "platform/script/expectation.h"
#include "platform/script/inspector.h"
#include "platform/services/http.h"
#include "platform/ui/canvas.h"

namespace ww::script {

// Drives an App from a parsed script: each command's first word is looked up in a table of
// handlers, its argument count is checked, and the handler's Outcome becomes an exit code. The
// time commands advance the app in frames of fixed length, so game time follows the script and not
// the wall clock. The constructor fills the table with the built-in commands; later layers add
// commands, path roots and open hooks before Run. Handlers here read app_ when they are called, so
// they follow a switch made by SetApp.
ScenarioRunner::ScenarioRunner(core::App& app, std::ostream& out, std::ostream& err)
    : app_(&app), out_(out), err_(err) {
  app_->skipCutscenes = true;
  AddSetupCommands();
  AddDeviceCommands();
  AddSceneCommands();
  AddWidgetCommands();
  AddInspectCommands();
  AddOnlineCommands();
}

void ScenarioRunner::AddCommand(std::string name, int minArgs, int maxArgs, Handler handler) {
  // Registering a name again replaces the earlier entry, so a later layer can override a built-in
  // command.
  commands_[std::move(name)] = Entry{minArgs, maxArgs, std::move(handler)};
}

void ScenarioRunner::AddRoot(std::string prefix, RootResolver resolver) {
  // Unlike commands, roots are not keyed by name: a prefix added twice stays in the list twice, in
  // order of adding.
  roots_.emplace_back(std::move(prefix), std::move(resolver));
}

int ScenarioRunner::Run(std::string_view scriptText, std::string_view scriptName) {
  // The whole text is parsed before anything runs, so a syntax error on the last line returns 2
  // with no command executed.
  auto parsed = ParseScript(scriptText);
  if (auto* error = std::get_if<ParseError>(&parsed)) {
    err_ << scriptName << ":" << error->line << ": " << error->message << "\n";
    return 2;
  }
  return Run(std::get<std::vector<Command>>(parsed), scriptName);
}

int ScenarioRunner::Run(const std::vector<Command>& commands, std::string_view scriptName) {
  for (const Command& command : commands) {
    const Outcome outcome = Execute(command);
    // The first outcome that is not Ok ends the script; the commands after it never run.
    if (outcome.kind == Outcome::Kind::Ok) continue;
    err_ << scriptName << ":" << command.line << ": " << outcome.message << "\n";
    return outcome.kind == Outcome::Kind::Failed ? 1 : 2;
  }
  return 0;
}

Outcome ScenarioRunner::Execute(const Command& command) {
  // Needs at least one word. ParseScript drops blank lines to ensure this; a command list built by
  // hand must do the same.
  const std::string& name = command.words.front().text;
  auto it = commands_.find(name);
  if (it == commands_.end()) return Outcome::Bad("unknown command '" + name + "'");
  const int args = static_cast<int>(command.words.size()) - 1;
  const Entry& entry = it->second;
  // Handlers index command.words without checking, so this test is what keeps them in range. For
  // "open" (1 to 1) without a scene, args is 0 and the message reads "open takes 1 arguments, got
  // 0".
  if (args < entry.minArgs || (entry.maxArgs >= 0 && args > entry.maxArgs)) {
    const std::string wanted = entry.minArgs == entry.maxArgs ? std::to_string(entry.minArgs)
                               : entry.maxArgs < 0
                                   ? std::to_string(entry.minArgs) + " or more"
                                   : std::to_string(entry.minArgs) + " to " + std::to_string(entry.maxArgs);
    return Outcome::Bad(name + " takes " + wanted + " arguments, got " + std::to_string(args));
  }
  return entry.handler(command);
}

void ScenarioRunner::RunFrame() {
  // Requests finish (or fail) in real time before the next frame, so the fake clock never races
  // the network and a script runs the same on a slow machine.
  if (auto* http = app_->services().Find<services::Http>())
    http->WaitForAll(services::Http::kMaximumWaitSeconds);
  app_->Frame(kFrameSeconds);
}

void ScenarioRunner::RunFrames(int count) {
  for (int i = 0; i < count; ++i) RunFrame();
}

Outcome ScenarioRunner::RunGameSeconds(double seconds) {
  // The target is a point in game time, so the number of frames depends on the time scale. At
  // scale 1 a wait of 0.02 s takes two frames, since one reaches only 0.0167; a wait of 0 takes
  // none.
  const double target = app_->clock().time + seconds;
  // Frame sums carry rounding; a wait of whole frames must not take one frame more.
  while (app_->clock().time + 1e-9 < target) {
    // Tested before each frame, because a frame may itself stop the time.
    if (app_->clock().timeScale <= 0)
      return Outcome::Failed("time is stopped (time scale 0), so the wait never ends");
    RunFrame();
  }
  return Outcome::Ok();
}

ui::Canvas* ScenarioRunner::CurrentCanvas() const {
  return app_->FindAs<ui::Canvas>(ui::Canvas::kObjectName);
}

std::variant<ui::Widget*, std::string> ScenarioRunner::ShownWidget(std::string_view name) const {
  ui::Canvas* canvas = CurrentCanvas();
  if (!canvas) return std::string("this scene has no widgets");
  const auto lookup = canvas->Resolve(name);
  // The checks go from missing to hidden to not interactable, so the message names the first
  // obstacle.
  if (!lookup.widget) return lookup.error;
  if (!lookup.widget->ActiveInHierarchy()) return "widget '" + std::string(name) + "' is not shown";
  if (!lookup.widget->Interactable()) return "widget '" + std::string(name) + "' is not interactable";
  return lookup.widget;
}

Outcome ScenarioRunner::Open(const std::string& scene) {
  // Hooks run in the order they were added, and the first that does not succeed ends the open
  // before the scene is loaded.
  for (const auto& hook : openHooks_) {
    if (Outcome prepared = hook(); prepared.kind != Outcome::Kind::Ok) return prepared;
  }
  if (!app_->LoadScene(scene)) return Outcome::Bad("unknown scene '" + scene + "'");
  // One frame runs before the error is read, so a failure during that frame is reported too.
  RunFrames(1);
  if (!app_->sceneError().empty())
    return Outcome::Failed("scene " + scene + " failed: " + app_->sceneError());
  const Inspector inspector(*app_, roots_);
  // The limit counts time on the app's clock, about 1800 frames at time scale 1.
  const double deadline = app_->clock().time + kOpenTimeout;
  RunFrames(1);
  // A scene without this object skips the wait. The object is looked up on each pass, so its
  // removal ends the wait as well.
  while (app_->Find("Localization")) {
    const auto loaded = inspector.Resolve("Localization.loaded");
    const auto* value = std::get_if<core::Value>(&loaded);
    // A path that does not resolve, or a value that is not a bool, counts as not loaded yet and is
    // tried again next frame.
    if (value && std::get_if<bool>(&value->data) && std::get<bool>(value->data)) break;
    if (app_->clock().time > deadline)
      return Outcome::Failed("scene " + scene + " did not load its texts in 30 s");
    RunFrames(1);
  }
  // Half a second of further frames, so the next command does not meet the scene in its very first
  // ones.
  RunFrames(kFramesAfterOpen);
  return Outcome::Ok();
}

Outcome ScenarioRunner::Expect(const Command& command) {
  const std::string& path = command.words[1].text;
  // An unknown operator or path is a fault of the script (exit code 2); only a comparison that
  // does not hold counts as a broken expectation (exit code 1).
  const auto op = ParseOp(command.words[2].text);
  if (!op) return Outcome::Bad("unknown comparison '" + command.words[2].text + "'");
  const auto resolved = Inspector(*app_, roots_).Resolve(path);
  if (const auto* error = std::get_if<std::string>(&resolved))
    return Outcome::Bad("expect " + path + ": " + *error);
  const core::Value& actual = std::get<core::Value>(resolved);
  const Word& expected = command.words[3];
  const Verdict verdict = Compare(actual, *op, expected);
  if (verdict.holds) return Outcome::Ok();
  std::string message = "expectation failed: " + path + " " + command.words[2].text + " " +
                        (expected.quoted ? "\"" + expected.text + "\"" : expected.text) +
                        "; actual: " + core::ToJson(actual);
  if (!verdict.problem.empty()) message += " (" + verdict.problem + ")";
  return Outcome::Failed(message);
}

Outcome ScenarioRunner::Print(const Command& command) {
  const std::string& path = command.words[1].text;
  const auto resolved = Inspector(*app_, roots_).Resolve(path);
  if (const auto* error = std::get_if<std::string>(&resolved))
    return Outcome::Bad("print " + path + ": " + *error);
  out_ << path << "\t" << core::ToJson(std::get<core::Value>(resolved)) << "\n";
  // Flushed at once, so the value is out before any later command runs.
  out_.flush();
  return Outcome::Ok();
}

void ScenarioRunner::AddInspectCommands() {
  AddCommand("expect", 3, 3, [this](const Command& c) { return Expect(c); });
  AddCommand("print", 1, 1, [this](const Command& c) { return Print(c); });
}

void ScenarioRunner::AddSceneCommands() {
  AddCommand("open", 1, 1, [this](const Command& c) { return Open(c.words[1].text); });
  AddCommand("cutscenes", 1, 1, [this](const Command& c) {
    const std::string& mode = c.words[1].text;
    if (mode != "skip" && mode != "play") return Outcome::Bad("cutscenes takes skip or play");
    app_->skipCutscenes = mode == "skip";
    return Outcome::Ok();
  });
  AddCommand("wait", 1, 1, [this](const Command& c) {
    char* end = nullptr;
    const double seconds = std::strtod(c.words[1].text.c_str(), &end);
    // The whole word must be a number: "1.5s" stops at the "s" and is refused. "inf" does parse,
    // but would give a wait without end, so only finite values pass.
    if (*end != '\0' || seconds < 0 || !std::isfinite(seconds)) return Outcome::Bad("wait takes seconds");
    return RunGameSeconds(seconds);
  });
  AddCommand("frames", 1, 1, [this](const Command& c) {
    char* end = nullptr;
    const long count = std::strtol(c.words[1].text.c_str(), &end, 10);
    // Whole decimal counts only: "2.5" stops at the point and is refused.
    if (*end != '\0' || count < 0) return Outcome::Bad("frames takes a count");
    RunFrames(static_cast<int>(count));
    return Outcome::Ok();
  });
}

}  // namespace ww::script
