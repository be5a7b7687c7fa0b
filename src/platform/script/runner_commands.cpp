// The scenario runner's commands for setup, devices and widgets.
#include <charconv>
#include <cmath>

#include "platform/headless/file_prefs.h"
#include "platform/headless/file_storage.h"
#include "platform/headless/scripted_camera.h"
#include "platform/headless/scripted_device.h"
#include "platform/headless/scripted_image_picker.h"
#include "platform/headless/scripted_keyboard.h"
#include "platform/headless/synthetic_microphone.h"
#include "platform/script/scenario_runner.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "platform/ui/canvas.h"

namespace ww::script {
namespace {

// Registers the script commands that prepare services, act on headless devices and drive widgets.
// Each AddCommand call gives a name, the least and most words that may follow it, and a handler,
// so handlers read words up to their minimum without checking the count. They look at app_ when
// they run, not when they are registered. Input that cannot be used is reported as an Outcome, and
// the widget commands run frames after acting, so that the app has reacted before the next line.
std::optional<long long> ParseInteger(const std::string& text) {
  long long number = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, number);
  // Text left over, an empty word or a number too large for long long all give nullopt; so does a
  // leading plus sign, which from_chars does not take.
  if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return number;
}

// Also reads the battery level, as it accepts any finite number from 0 up.
std::optional<double> ParseSeconds(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod reads "inf" and "nan" as numbers, hence the isfinite test. An empty text would pass the
  // end test, since nothing is left over, so it is refused by itself.
  if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

// Narrows a looked-up widget to the type a command needs. An error already in the variant passes
// through unchanged, and a widget of another type becomes an error naming it, so callers have one
// error to check. A variant without an error must hold a widget, not null, as its name is read.
template <class T>
std::variant<T*, std::string> As(std::variant<ui::Widget*, std::string> found, std::string_view kind) {
  if (auto* error = std::get_if<std::string>(&found)) return *error;
  T* widget = dynamic_cast<T*>(std::get<ui::Widget*>(found));
  if (!widget) return std::get<ui::Widget*>(found)->name() + " is not a " + std::string(kind);
  return widget;
}

// prefs set KEY VALUE (an integer when it reads as one), prefs del KEY, prefs reload.
Outcome PrefsCommand(core::App& app, const Command& c) {
  auto& prefs = app.Get<services::Prefs>();
  const std::string& verb = c.words[1].text;
  // Each verb is matched together with its word count, so a line such as "prefs del" with no key
  // ends in the usage message.
  if (verb == "reload" && c.words.size() == 2) {
    auto* file = dynamic_cast<headless::FilePrefs*>(&prefs);
    if (!file) return Outcome::Bad("prefs reload needs the headless preferences store");
    file->Reload();
    return Outcome::Ok();
  }
  // The key is read before the verb is known, and there may be none.
  const std::string key = c.words.size() > 2 ? c.words[2].text : std::string();
  if (verb == "del" && c.words.size() == 3) {
    prefs.DeleteKey(key);
  } else if (verb == "set" && c.words.size() == 4) {
    const std::string& value = c.words[3].text;
    auto number = ParseInteger(value);
    // A number outside the range of int is kept as text: 2147483647 is stored as an integer,
    // 2147483648 as a string. Quotes make no difference here, so "5" in quotes is an integer too.
    if (number && *number >= INT32_MIN && *number <= INT32_MAX) {
      prefs.SetInt(key, static_cast<int>(*number));
    } else {
      prefs.SetString(key, value);
    }
  } else {
    return Outcome::Bad("prefs takes: set KEY VALUE, del KEY, or reload");
  }
  return Outcome::Ok();
}

}  // namespace

// These commands need the headless version of a service. The dynamic_cast gives null both when the
// service is absent and when it is another implementation, so one check covers both.
void ScenarioRunner::AddDeviceCommands() {
  AddCommand("pick", 1, 1, [this](const Command& c) {
    auto* picker =
        dynamic_cast<headless::ScriptedImagePicker*>(app_->services().Find<services::ImagePicker>());
    if (!picker) return Outcome::Bad("pick needs the headless image picker");
    const Word& answer = c.words[1];
    // Only the bare word cancels; a quoted "cancel" is taken as the name of a file.
    if (!answer.quoted && answer.text == "cancel") {
      picker->Answer(std::nullopt);
    } else {
      picker->Answer(PickedPath(answer.text));
    }
    return Outcome::Ok();
  });
  AddCommand("camera", 2, 2, [this](const Command& c) {
    auto* camera = dynamic_cast<headless::ScriptedCamera*>(app_->services().Find<services::Camera>());
    auto width = ParseInteger(c.words[1].text);
    auto height = ParseInteger(c.words[2].text);
    if (!camera) return Outcome::Bad("camera needs the headless camera");
    // The last test refuses a single zero: 0 480 is an error, while 0 0 and 640 480 pass. The
    // limits also keep both numbers well within int for the casts below.
    if (!width || !height || *width < 0 || *height < 0 || *width > 8192 || *height > 8192 ||
        (*width == 0) != (*height == 0))
      return Outcome::Bad("camera takes a width and a height up to 8192, or 0 0 for no camera");
    camera->SetFrameSize(static_cast<int>(*width), static_cast<int>(*height));
    return Outcome::Ok();
  });
  AddCommand("microphone", 1, 1, [this](const Command& c) {
    auto* microphone =
        dynamic_cast<headless::SyntheticMicrophone*>(app_->services().Find<services::Microphone>());
    const std::string& state = c.words[1].text;
    if (!microphone) return Outcome::Bad("microphone needs the headless microphone");
    if (state != "on" && state != "off") return Outcome::Bad("microphone takes on or off");
    microphone->SetPlugged(state == "on");
    return Outcome::Ok();
  });
}

// Relative paths are taken from the script's folder, so a script finds its pictures whatever the
// working directory is. With the folder "scripts", "a/../b.png" becomes "scripts/b.png". An
// absolute path, or one given when no folder is known, is returned as written.
std::string ScenarioRunner::PickedPath(const std::string& path) const {
  const std::filesystem::path given(path);
  if (given.is_absolute() || scriptFolder_.empty()) return path;
  return (scriptFolder_ / given).lexically_normal().string();
}

void ScenarioRunner::AddSetupCommands() {
  AddCommand("seed", 1, 1, [this](const Command& c) {
    auto seed = ParseInteger(c.words[1].text);
    // A negative number would wrap to a huge one in the unsigned cast below.
    if (!seed || *seed < 0) return Outcome::Bad("seed takes a whole number");
    app_->random().Seed(static_cast<std::uint64_t>(*seed));
    return Outcome::Ok();
  });
  AddCommand("prefs", 1, 3, [this](const Command& c) { return PrefsCommand(*app_, c); });
  AddCommand("data", 3, 3, [this](const Command& c) {
    // The word write is itself the first of the three, so the path is word 2 and the text word 3.
    if (c.words[1].text != "write") return Outcome::Bad("data takes: write PATH \"TEXT\"");
    if (!app_->Get<services::Storage>().Write(c.words[2].text, c.words[3].text)) {
      return Outcome::Bad("cannot write " + c.words[2].text + " in the data directory");
    }
    return Outcome::Ok();
  });
  AddCommand("storage", 1, 1, [this](const Command& c) {
    auto* storage = dynamic_cast<headless::FileStorage*>(app_->services().Find<services::Storage>());
    const std::string& state = c.words[1].text;
    if (!storage) return Outcome::Bad("storage needs the headless storage");
    if (state != "full" && state != "free") return Outcome::Bad("storage takes full or free");
    storage->SetFull(state == "full");
    return Outcome::Ok();
  });
  AddCommand("battery", 1, 1, [this](const Command& c) {
    auto* device = dynamic_cast<headless::ScriptedDevice*>(app_->services().Find<services::Device>());
    auto level = ParseSeconds(c.words[1].text);
    if (!device) return Outcome::Bad("battery needs the headless device");
    // ParseSeconds has already refused negative numbers and nan, so only the upper end is left to
    // test.
    if (!level || *level > 1) return Outcome::Bad("battery takes a level from 0 to 1");
    device->SetBatteryLevel(static_cast<float>(*level));
    return Outcome::Ok();
  });
  AddCommand("language", 1, 1, [this](const Command& c) {
    auto* device = dynamic_cast<headless::ScriptedDevice*>(app_->services().Find<services::Device>());
    if (!device) return Outcome::Bad("language needs the headless device");
    device->SetSystemLanguage(c.words[1].text);
    return Outcome::Ok();
  });
}

// Press and release fall in different frames, so the app runs once with the widget held down. The
// two frames after the release let its effects happen before the next command.
Outcome ScenarioRunner::Tap(ui::Widget& widget) {
  ui::Canvas* canvas = CurrentCanvas();
  canvas->PressWidget(widget);
  RunFrames(1);
  canvas->ReleaseWidget(widget);
  RunFrames(2);
  return Outcome::Ok();
}

void ScenarioRunner::AddWidgetCommands() {
  AddCommand("click", 1, 1, [this](const Command& c) {
    auto found = ShownWidget(c.words[1].text);
    if (auto* error = std::get_if<std::string>(&found)) return Outcome::Failed("click: " + *error);
    return Tap(*std::get<ui::Widget*>(found));
  });
  AddCommand("hold", 2, 2, [this](const Command& c) {
    auto found = ShownWidget(c.words[1].text);
    auto seconds = ParseSeconds(c.words[2].text);
    // Tested before the lookup's error, so a bad duration is reported as a bad line even when the
    // widget is missing too.
    if (!seconds) return Outcome::Bad("hold takes a widget and seconds");
    if (auto* error = std::get_if<std::string>(&found)) return Outcome::Failed("hold: " + *error);
    ui::Widget& widget = *std::get<ui::Widget*>(found);
    CurrentCanvas()->PressWidget(widget);
    RunFrames(1);
    if (Outcome waited = RunGameSeconds(*seconds); waited.kind != Outcome::Kind::Ok) return waited;
    // The canvas is asked for again because frames have run since the press, and there may be none
    // by now.
    if (ui::Canvas* canvas = CurrentCanvas()) canvas->ReleaseWidget(widget);
    RunFrames(1);
    return Outcome::Ok();
  });
  AddCommand("choose", 2, 2, [this](const Command& c) {
    auto found = As<ui::Dropdown>(ShownWidget(c.words[1].text), "dropdown");
    if (auto* error = std::get_if<std::string>(&found)) return Outcome::Failed("choose: " + *error);
    ui::Dropdown& dropdown = *std::get<ui::Dropdown*>(found);
    auto index = ParseInteger(c.words[2].text);
    // Options count from 0: with three of them, 0 to 2 are accepted and 3 is refused. The size is
    // cast to a signed type to match the parsed number.
    if (!index || *index < 0 || *index >= static_cast<long long>(dropdown.options.size())) {
      return Outcome::Failed("choose: " + dropdown.name() + " has no option " + c.words[2].text +
                             " (it has " + std::to_string(dropdown.options.size()) + ")");
    }
    dropdown.SetValue(static_cast<int>(*index));
    RunFrames(2);
    return Outcome::Ok();
  });
  AddCommand("toggle", 2, 2, [this](const Command& c) {
    auto found = As<ui::Toggle>(ShownWidget(c.words[1].text), "toggle");
    if (auto* error = std::get_if<std::string>(&found)) return Outcome::Failed("toggle: " + *error);
    const std::string& state = c.words[2].text;
    if (state != "on" && state != "off") return Outcome::Bad("toggle takes on or off");
    // Sets the named state rather than flipping it, so the line reads the same whatever the toggle
    // showed before.
    std::get<ui::Toggle*>(found)->SetIsOn(state == "on");
    RunFrames(2);
    return Outcome::Ok();
  });
  AddCommand("fill", 2, 2, [this](const Command& c) {
    auto found = As<ui::InputField>(ShownWidget(c.words[1].text), "input field");
    if (auto* error = std::get_if<std::string>(&found)) return Outcome::Failed("fill: " + *error);
    std::get<ui::InputField*>(found)->SetTextAsTyped(c.words[2].text);
    RunFrames(2);
    return Outcome::Ok();
  });
  AddCommand("type", 1, 1, [this](const Command& c) {
    auto* keyboard = dynamic_cast<headless::ScriptedKeyboard*>(app_->services().Find<services::Keyboard>());
    // The command names no widget: the text goes to the keyboard that is open now. Having no
    // headless keyboard and having none open give the same failure.
    if (!keyboard || !keyboard->Current()) return Outcome::Failed("type: no keyboard is open");
    keyboard->Type(c.words[1].text);
    RunFrames(2);
    return Outcome::Ok();
  });
  AddCommand("cancel", 0, 0, [this](const Command&) {
    auto* keyboard = dynamic_cast<headless::ScriptedKeyboard*>(app_->services().Find<services::Keyboard>());
    if (!keyboard || !keyboard->Current()) return Outcome::Failed("cancel: no keyboard is open");
    keyboard->Cancel();
    RunFrames(2);
    return Outcome::Ok();
  });
}

}  // namespace ww::script
