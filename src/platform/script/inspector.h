// Resolves the paths of expect and print: NAME.field[.field…], prefs:KEY, file:PATH, and the roots
// later layers add (player:NAME); NAME is an object, else a widget, else a node of the world ("bed3",
// "bed3/sheet"); lists take "length" and "[i]".
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/app.h"
#include "platform/core/reflect.h"

namespace ww::script {

class Inspector {
 public:
  // A root a later layer resolves, by its prefix ("player:").
  using AddedRoot =
      std::pair<std::string, std::function<std::variant<core::Value, std::string>(std::string_view)>>;

  explicit Inspector(core::App& app, std::vector<AddedRoot> roots = {})
      : app_(app), roots_(std::move(roots)) {}

  // The value at the path, or why there is none.
  std::variant<core::Value, std::string> Resolve(std::string_view path) const;

 private:
  std::variant<core::Value, std::string> Root(std::string_view root) const;
  std::variant<core::Value, std::string> Prefs(std::string_view key) const;
  std::variant<core::Value, std::string> File(std::string_view path) const;

  core::App& app_;
  std::vector<AddedRoot> roots_;
};

// Splits "a.b[2].c" into "a", "b", "[2]", "c"; the root keeps any ':' it has.
std::vector<std::string> SplitPath(std::string_view path);

}  // namespace ww::script
