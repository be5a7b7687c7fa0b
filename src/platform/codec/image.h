// A plain decoded picture: 8-bit RGB or RGBA pixels, row-major, top row first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ww::codec {

// Decoders refuse pictures with more pixels than this, so a forged header cannot demand gigabytes.
inline constexpr std::int64_t kMaxImagePixels = 8192 * 8192;

struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;  // 3 (RGB) or 4 (RGBA)
  std::vector<std::uint8_t> pixels;

  // All pixels zero (black; transparent with 4 channels); an empty Image for impossible arguments.
  static Image Blank(int width, int height, int channels);

  // Sizes positive, channels 3 or 4, and exactly width * height * channels bytes of pixels.
  bool Valid() const;
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

  // The first channel of pixel (x, y); the caller keeps (x, y) inside the picture.
  std::uint8_t* At(int x, int y) { return pixels.data() + Offset(x, y); }
  const std::uint8_t* At(int x, int y) const { return pixels.data() + Offset(x, y); }

  // Red, green, blue, alpha; alpha is 255 for an RGB picture.
  std::array<std::uint8_t, 4> Get(int x, int y) const;
  // Alpha is ignored by an RGB picture.
  void Set(int x, int y, std::array<std::uint8_t, 4> rgba);

 private:
  std::size_t Offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
           static_cast<std::size_t>(channels);
  }
};

// Tells JPEG from PNG by the first bytes and decodes either; nullopt for anything else or on damage.
std::optional<Image> DecodeImage(std::string_view bytes, int channels = 4);

}  // namespace ww::codec
