// Puts the local game's scene together: its widgets, the controller, the table, the seating list
// and the text table.
#pragma once

#include <filesystem>

#include "platform/core/scene.h"

namespace ww::table {

void BuildGameplayScene(core::Scene& scene, const std::filesystem::path& layout);

}  // namespace ww::table
