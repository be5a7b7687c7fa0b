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

}  // namespace ww::scenes
