// Writes captured frames as PNG files.
#pragma once

#include <filesystem>

#include "platform/desktop/gl_renderer.h"

namespace ww::desktop {

// RGB (the frame is opaque), written atomically; false when encoding or writing failed.
bool WritePng(const std::filesystem::path& file, const Pixels& pixels);

}  // namespace ww::desktop
