// Lookup of registered scenes by name or position.
#include "platform/core/scene_manager.h"

#include <charconv>

namespace ww::core {

// Keeps scenes in registration order and finds them by name first, then by number. Each lookup
// returns the first match, so a later entry with the same key is hidden.
void SceneManager::Register(int index, std::string name, SceneBuilder build) {
  entries_.push_back(Entry{index, std::move(name), std::move(build)});
}

const SceneManager::Entry* SceneManager::Lookup(std::string_view nameOrIndex) const {
  for (const auto& entry : entries_) {
    if (entry.name == nameOrIndex) return &entry;
  }
  int index = -1;
  const char* end = nameOrIndex.data() + nameOrIndex.size();
  auto [ptr, error] = std::from_chars(nameOrIndex.data(), end, index);
  // The whole text must be a number: "3" is looked up as 3, while "3a" stops before the end and
  // finds nothing.
  if (error == std::errc() && ptr == end && index >= 0) return Lookup(index);
  return nullptr;
}

const SceneManager::Entry* SceneManager::Lookup(int index) const {
  for (const auto& entry : entries_) {
    if (index >= 0 && entry.index == index) return &entry;
  }
  return nullptr;
}

std::vector<std::string> SceneManager::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : entries_) names.push_back(entry.name);
  return names;
}

}  // namespace ww::core
