// JPEG encoding and decoding through libturbojpeg.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/codec/image.h"

namespace ww::codec {

// Quality 1 to 100 (clamped), 4:2:0 chroma as photos use; alpha is dropped. Empty for an invalid image.
std::string EncodeJpeg(const Image& image, int quality);

// channels 3 gives RGB, 4 gives RGBA with opaque alpha. Damaged or truncated data gives nullopt,
// including data libjpeg would only warn about and fill in grey.
std::optional<Image> DecodeJpeg(std::string_view bytes, int channels = 3);

// The SOI marker followed by the start of another marker.
bool LooksLikeJpeg(std::string_view bytes);

}  // namespace ww::codec
