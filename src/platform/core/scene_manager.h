// The scenes an App can load: the game's three by position and name, plus registered test scenes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ww::core {

class Scene;

// Builds a scene's objects; throws (with a message) when the scene cannot be put together,
// for example when a layout lacks a widget a component needs.
using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
 public:
  struct Entry {
    int index;  // -1 for scenes that are not part of the game's build order
    std::string name;
    SceneBuilder build;
  };

  void Register(int index, std::string name, SceneBuilder build);
  void RegisterTest(std::string name, SceneBuilder build) { Register(-1, std::move(name), std::move(build)); }

  // Finds a scene by name or by its position written as a number ("1").
  const Entry* Lookup(std::string_view nameOrIndex) const;
  const Entry* Lookup(int index) const;
  std::vector<std::string> Names() const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace ww::core
