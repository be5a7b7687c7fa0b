// Puts the main-menu scene together: its widgets, text table, menu, settings, account screens and
// avatar editor, player library with its add and edit screens, the load hand-over and the small
// interface components.
#pragma once

#include <filesystem>

#include "platform/core/scene.h"

namespace ww::front_end {

// Throws when the layout lacks a widget a component needs.
void BuildMainMenuScene(core::Scene& scene, const std::filesystem::path& layout);

}  // namespace ww::front_end
