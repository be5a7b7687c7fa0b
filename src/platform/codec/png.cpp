// PNG through stb_image; the one translation unit that holds stb_image's implementation.
#include "platform/codec/png.h"

#include <climits>
#include <cstring>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#include "stb_image.h"

namespace ww::codec {
namespace {

// Turns PNG bytes in memory into an 8-bit Image. The arguments and signature are checked first,
// then the header gives the size for a blank Image, and stb's decoded pixels are copied into it. A
// failed step gives nullopt, and the deleter frees stb's buffer on whichever path is left.
struct StbDeleter {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

std::optional<Image> DecodePng(std::string_view bytes, int channels) {
  // stb takes the length as an int, so a longer buffer is refused before the cast below.
  if ((channels != 3 && channels != 4) || !LooksLikePng(bytes) || bytes.size() > INT_MAX) {
    return std::nullopt;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, stored = 0;
  // Check the size from the header before stb allocates for it.
  if (stbi_info_from_memory(data, length, &width, &height, &stored) == 0) return std::nullopt;
  Image image = Image::Blank(width, height, channels);
  if (!image.Valid()) return std::nullopt;
  const std::unique_ptr<stbi_uc, StbDeleter> decoded(
      stbi_load_from_memory(data, length, &width, &height, &stored, channels));
  // The copy takes its length from the image, so the decoded size has to be the one the image was
  // made for.
  if (!decoded || width != image.width || height != image.height) return std::nullopt;
  std::memcpy(image.pixels.data(), decoded.get(), image.pixels.size());
  return image;
}

bool LooksLikePng(std::string_view bytes) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  return bytes.substr(0, kSignature.size()) == kSignature;
}

}  // namespace ww::codec
