// Image pixel access and the format sniffing of DecodeImage.
#include "platform/codec/image.h"

#include "platform/codec/jpeg.h"
#include "platform/codec/png.h"

namespace ww::codec {

// Creates and checks pixel buffers, reads and writes single pixels, and picks a decoder by
// signature. Blank answers impossible or oversized requests with an empty Image, which Valid then
// rejects, so a caller can test the result that way. The pixel count is multiplied in 64 bits,
// since two large int sizes would overflow before the limit was compared.
Image Image::Blank(int width, int height, int channels) {
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return {};
  if (static_cast<std::int64_t>(width) * height > kMaxImagePixels) return {};
  Image image{width, height, channels, {}};
  image.pixels.assign(
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(channels),
      0);
  return image;
}

bool Image::Valid() const {
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return false;
  return pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                              static_cast<std::size_t>(channels);
}

std::array<std::uint8_t, 4> Image::Get(int x, int y) const {
  const std::uint8_t* p = At(x, y);
  // An RGB pixel has no p[3]: that byte is the next pixel's red, or past the end for the last
  // pixel.
  return {p[0], p[1], p[2], channels == 4 ? p[3] : std::uint8_t{255}};
}

void Image::Set(int x, int y, std::array<std::uint8_t, 4> rgba) {
  std::uint8_t* p = At(x, y);
  for (int c = 0; c < channels; ++c) p[c] = rgba[static_cast<std::size_t>(c)];
}

std::optional<Image> DecodeImage(std::string_view bytes, int channels) {
  // A matching signature settles the format; a JPEG that fails to decode is not tried as PNG.
  if (LooksLikeJpeg(bytes)) return DecodeJpeg(bytes, channels);
  if (LooksLikePng(bytes)) return DecodePng(bytes, channels);
  return std::nullopt;
}

}  // namespace ww::codec
