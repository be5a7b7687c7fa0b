// libturbojpeg behind the Image struct; every handle is freed on every path.
#include "platform/codec/jpeg.h"

#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace ww::codec {
namespace {

// Converts between Image and JPEG bytes through libturbojpeg's C calls, with smart pointers
// holding what the library allocates so that early returns release it. Encoding first checks that
// the pixel buffer matches the picture's sizes, because the library reads it by those sizes alone.
// Decoding reads the header, allocates through Image::Blank, and only then lets the library write
// pixels.
struct HandleDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

struct BufferDeleter {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

int PixelFormat(int channels) { return channels == 4 ? TJPF_RGBA : TJPF_RGB; }

const unsigned char* Bytes(std::string_view bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}

}  // namespace

std::string EncodeJpeg(const Image& image, int quality) {
  if (!image.Valid()) return {};
  Handle handle(tjInitCompress());
  if (!handle) return {};
  // Starting from null makes tjCompress2 allocate the output itself, so it has to be released with
  // tjFree.
  unsigned char* raw = nullptr;
  unsigned long size = 0;
  const int result = tjCompress2(handle.get(), image.pixels.data(), image.width, 0, image.height,
                                 PixelFormat(image.channels), &raw, &size, TJSAMP_420,
                                 std::clamp(quality, 1, 100), TJFLAG_ACCURATEDCT);
  // Owned before the result is checked, so a buffer left by a failed call is freed too.
  const std::unique_ptr<unsigned char, BufferDeleter> owner(raw);
  if (result != 0 || raw == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(raw), size);
}

std::optional<Image> DecodeJpeg(std::string_view bytes, int channels) {
  // The library takes the length as unsigned long, which is 32 bits on some platforms; a longer
  // input would be cut short.
  if ((channels != 3 && channels != 4) || !LooksLikeJpeg(bytes) || bytes.size() > ULONG_MAX) {
    return std::nullopt;
  }
  Handle handle(tjInitDecompress());
  if (!handle) return std::nullopt;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), Bytes(bytes), bytes.size(), &width, &height, &subsampling,
                          &colorspace) != 0) {
    return std::nullopt;
  }
  // Blank applies the pixel limit before allocating: a header claiming 65000 x 65000 yields an
  // empty Image, and decoding stops at the next check.
  Image image = Image::Blank(width, height, channels);
  if (!image.Valid()) return std::nullopt;
  // libjpeg only warns about a damaged or truncated scan and fills the rest with grey; any warning
  // fails the call, and stopping at the first one spares decoding the remainder.
  if (tjDecompress2(handle.get(), Bytes(bytes), bytes.size(), image.pixels.data(), width, 0, height,
                    PixelFormat(channels), TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING) != 0) {
    return std::nullopt;
  }
  return image;
}

bool LooksLikeJpeg(std::string_view bytes) {
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

}  // namespace ww::codec
