// Puts the local game's scene together: its widgets, the controller, the table, the seating list
// and the text table.
#pragma once

#include <filesystem>

#include "platform/core/scene.h"

namespace ww::table {

// The day's sounds are read from soundFolder.
void BuildGameplayScene(core::Scene& scene, const std::filesystem::path& layout,
                        const std::filesystem::path& soundFolder);

}  // namespace ww::table
