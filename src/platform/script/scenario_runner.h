// Runs scenario scripts against a headless App: setup, scenes, pointer and keyboard input,
// time, and expectations on named fields.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/app.h"
#include "platform/script/script_parser.h"

namespace ww::ui {
class Canvas;
class Widget;
}  // namespace ww::ui

namespace ww::script {

struct Outcome {
  enum class Kind { Ok, Failed, BadScript } kind = Kind::Ok;
  std::string message;
  static Outcome Ok() { return {}; }
  static Outcome Failed(std::string message) { return {Kind::Failed, std::move(message)}; }
  static Outcome Bad(std::string message) { return {Kind::BadScript, std::move(message)}; }
};

class ScenarioRunner {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;
  static constexpr double kOpenTimeout = 30.0;
  static constexpr int kFramesAfterOpen = 30;

  using Handler = std::function<Outcome(const Command&)>;
  // What a path's root names: its value, or why there is none.
  using RootResolver = std::function<std::variant<core::Value, std::string>(std::string_view rest)>;

  ScenarioRunner(core::App& app, std::ostream& out, std::ostream& err);

  // Exit codes: 0 when every line held, 1 at the first broken expectation, 2 for a bad script.
  int Run(std::string_view scriptText, std::string_view scriptName);
  int Run(const std::vector<Command>& commands, std::string_view scriptName);

  // Where the script lives: a relative `pick` path is taken from there.
  void SetScriptFolder(std::filesystem::path folder) { scriptFolder_ = std::move(folder); }

  // Later layers add their commands (content, online devices) here. Argument counts exclude
  // the command word; max -1 means any number.
  void AddCommand(std::string name, int minArgs, int maxArgs, Handler handler);

  // Runs before every open, so a later layer can prepare what the scene needs (a content server).
  void AddOpenHook(std::function<Outcome()> hook) { openHooks_.push_back(std::move(hook)); }

  // A root of expect and print paths that a later layer resolves: "player:" gives the rest of the
  // root ("player:ANA" gives "ANA") to the table's resolver.
  void AddRoot(std::string prefix, RootResolver resolver);

  // Online scripts, set by the program: makeDevice builds a further device (`device NAME`) the way
  // the first was built; startRealtime (`realtime start`) starts a realtime service in this process
  // and points the devices at it, as makeDevice does with every later one.
  std::function<std::unique_ptr<core::App>(const std::string& name)> makeDevice;
  std::function<Outcome(const std::vector<core::App*>& devices)> startRealtime;

  core::App& app() const { return *app_; }
  // Switches the App the next commands drive.
  void SetApp(core::App& app) { app_ = &app; }
  // One frame at 60 fps, after the network has answered every request still open.
  void RunFrame();
  void RunFrames(int count);
  // Runs frames until game time has advanced by the given seconds.
  Outcome RunGameSeconds(double seconds);

  // The current scene's canvas, or null; the shown and interactable widget of that name (of the
  // kind T), or why there is none.
  ui::Canvas* CurrentCanvas() const;
  std::variant<ui::Widget*, std::string> ShownWidget(std::string_view name) const;

 private:
  struct Entry {
    int minArgs;
    int maxArgs;
    Handler handler;
  };

  Outcome Execute(const Command& command);
  void AddSetupCommands();
  void AddDeviceCommands();
  std::string PickedPath(const std::string& path) const;
  void AddSceneCommands();
  void AddWidgetCommands();
  void AddInspectCommands();
  void AddOnlineCommands();

  Outcome Tap(ui::Widget& widget);
  Outcome Open(const std::string& scene);
  Outcome Expect(const Command& command);
  Outcome Print(const Command& command);

  core::App* app_;
  std::ostream& out_;
  std::ostream& err_;
  std::map<std::string, Entry, std::less<>> commands_;
  std::vector<std::function<Outcome()>> openHooks_;
  std::vector<std::pair<std::string, RootResolver>> roots_;
  std::filesystem::path scriptFolder_;
};

}  // namespace ww::script
