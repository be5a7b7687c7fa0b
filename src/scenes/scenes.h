// Registers the scenes of the game (by position and name) and the test scenes on an App.
#pragma once

#include <filesystem>

#include "platform/core/scene_manager.h"

namespace ww::scenes {

// The folder holding scenes/*.json and the other assets.
struct Assets {
  std::filesystem::path root;
  std::filesystem::path Layout(const char* name) const {
    return root / "scenes" / (std::string(name) + ".json");
  }
  std::filesystem::path Sounds() const { return root / "sounds"; }
};

void RegisterScenes(core::SceneManager& scenes, const Assets& assets);

// The assets folder next to the program or above it (a build tree inside the repository), unless
// given; empty when none is found.
std::filesystem::path FindAssets(const std::filesystem::path& program, const std::filesystem::path& given);

}  // namespace ww::scenes
