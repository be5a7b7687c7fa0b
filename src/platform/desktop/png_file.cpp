// PNG through stb_image_write; the one translation unit that holds its implementation.
#include "platform/desktop/png_file.h"

#include <string>
#include <vector>

#include "platform/services/file_io.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

namespace ww::desktop {
namespace {

// Turns a captured RGBA frame into PNG bytes in memory, which stb hands over in pieces to Append,
// and then writes them to disk in one go.
void Append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

bool WritePng(const std::filesystem::path& file, const Pixels& pixels) {
  // The exact size match keeps the loop below within the buffer: 2 by 2 pixels must be 16 bytes,
  // of which 12 are kept.
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4) {
    return false;
  }
  std::vector<unsigned char> rgb;
  rgb.reserve(static_cast<std::size_t>(pixels.width) * pixels.height * 3);
  for (std::size_t i = 0; i < pixels.rgba.size(); i += 4)
    rgb.insert(rgb.end(), &pixels.rgba[i], &pixels.rgba[i] + 3);
  std::string encoded;
  // The last argument is the row stride in bytes, with no padding.
  if (!stbi_write_png_to_func(&Append, &encoded, pixels.width, pixels.height, 3, rgb.data(),
                              pixels.width * 3)) {
    return false;
  }
  return services::WriteFileAtomically(file, encoded);
}

}  // namespace ww::desktop
