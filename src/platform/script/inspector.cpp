// Walks reflected fields along a script path.
#include "platform/script/inspector.h"

#include <charconv>

#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "platform/ui/canvas.h"
#include "platform/world/world.h"

namespace ww::script {
namespace {

using Result = std::variant<core::Value, std::string>;

// Follows a script path to a value, one reflected field at a time. Resolve hands prefs: and file:
// paths to their stores and cuts up the others with SplitPath; Root finds where the walk starts,
// and Step goes one segment deeper per call. A Result holds either a value or the text that says
// why there is none, and the first such text ends the walk.
std::optional<std::size_t> ParseIndex(std::string_view segment) {
  // Three characters are the least an index can have, as in "[0]"; "[]" stops here.
  if (segment.size() < 3 || segment.front() != '[' || segment.back() != ']') return std::nullopt;
  std::size_t index = 0;
  const char* begin = segment.data() + 1;
  const char* end = segment.data() + segment.size() - 1;
  auto [ptr, error] = std::from_chars(begin, end, index);
  if (error != std::errc() || ptr != end) return std::nullopt;
  return index;
}

Result Step(const core::Value& current, std::string_view segment, std::string_view walked) {
  if (const auto* list = current.AsList()) {
    if (segment == "length") return core::Value{static_cast<std::int64_t>(list->size())};
    auto index = ParseIndex(segment);
    if (!index) return std::string(walked) + " is a list: use length or [i], not " + std::string(segment);
    // The index is unsigned, and "[-1]" has already failed to parse, so only the upper end needs a
    // check.
    if (*index >= list->size()) {
      return std::string(walked) + std::string(segment) + " is past the end (length " +
             std::to_string(list->size()) + ")";
    }
    return (*list)[*index];
  }
  const core::Reflectable* record = current.Record();
  // Plain values such as numbers and texts end here: they have no fields to step into.
  if (!record) return std::string(walked) + " has no field " + std::string(segment) + " (it is not a record)";
  const core::Fields fields = core::FieldsOf(*record);
  auto value = fields.Get(segment);
  if (!value) return std::string(walked) + " has no field " + std::string(segment);
  return *value;
}

}  // namespace

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> segments;
  std::string current;
  for (char ch : path) {
    // In "b[2].c" the bracket ends "b" but is kept as the start of "[2]", while the dot ends "[2]"
    // and is dropped.
    if (ch == '.' || (ch == '[' && !current.empty())) {
      // Empty segments are never stored, so "a..b" gives "a" and "b", and callers may read a
      // segment's first character.
      if (!current.empty()) segments.push_back(std::move(current));
      current.clear();
      if (ch == '.') continue;
    }
    current += ch;
  }
  if (!current.empty()) segments.push_back(std::move(current));
  return segments;
}

Result Inspector::Resolve(std::string_view path) const {
  // Keys and file paths may hold dots, so those roots take the whole rest of the path.
  if (path.starts_with("prefs:")) return Prefs(path.substr(6));
  if (path.starts_with("file:")) return File(path.substr(5));
  const auto segments = SplitPath(path);
  if (segments.empty()) return std::string("empty path");
  Result current = Root(segments.front());
  std::string walked = segments.front();
  for (std::size_t i = 1; i < segments.size(); ++i) {
    // Tested at the start of each round; an error from the last step leaves through the return
    // below the loop.
    if (auto* error = std::get_if<std::string>(&current)) return *error;
    current = Step(std::get<core::Value>(current), segments[i], walked);
    // Builds the path so far for error texts, with a dot only before names: "room", "room.seats",
    // "room.seats[2]".
    walked += segments[i].front() == '[' ? segments[i] : "." + segments[i];
  }
  return current;
}

Result Inspector::Root(std::string_view root) const {
  // Added roots come before objects, and the first matching prefix wins; its resolver gets just
  // the rest, "NAME" for "player:NAME".
  for (const auto& [prefix, resolve] : roots_) {
    if (root.starts_with(prefix)) return resolve(root.substr(prefix.size()));
  }
  if (const core::Behaviour* object = app_.Find(root))
    return core::Value{static_cast<const core::Reflectable*>(object)};
  // Then a widget, then a node of the world.
  std::string missing = "no object named " + std::string(root);
  const auto* canvas = app_.FindAs<ui::Canvas>(ui::Canvas::kObjectName);
  if (canvas) {
    const auto lookup = canvas->Resolve(root);
    if (lookup.widget) return core::Value{static_cast<const core::Reflectable*>(lookup.widget)};
    // The text gathers the reason of each failed lookup, but is returned only if the world has no
    // such node either.
    missing += ", and " + lookup.error;
  }
  const auto* world = app_.FindAs<world::World>(world::World::kObjectName);
  if (const world::Node* node = world ? world->Find(root) : nullptr)
    return core::Value{static_cast<const core::Reflectable*>(node)};
  return missing + (canvas ? "" : " (and this scene has no widgets)");
}

Result Inspector::Prefs(std::string_view key) const {
  const auto* prefs = app_.services().Find<services::Prefs>();
  if (!prefs) return std::string("no preferences store");
  const auto stored = prefs->Find(key);
  if (const int* number = std::get_if<int>(&stored)) return core::Value{static_cast<std::int64_t>(*number)};
  if (const auto* text = std::get_if<std::string>(&stored)) return core::Value{*text};
  // A key with no stored value gives an empty value, not an error, so a script can test for its
  // absence.
  return core::Value{};
}

Result Inspector::File(std::string_view path) const {
  const auto* storage = app_.services().Find<services::Storage>();
  if (!storage) return std::string("no persistent data directory");
  auto text = storage->Read(std::string(path));
  // As with preferences, a file that yields no text is an empty value; only a lack of storage is
  // an error.
  return text ? core::Value{*text} : core::Value{};
}

}  // namespace ww::script
