// Pixels made at run time (a photo, a camera frame, a painted sheet), shown by widgets and by
// materials of the 3D world alike; the renderer keeps one texture per picture for both.
#pragma once

#include <cstdint>
#include <vector>

namespace ww::core {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // row-major, top row first
  std::uint64_t version = 0;       // bumped when the pixels change, so a renderer re-uploads
};

}  // namespace ww::core
