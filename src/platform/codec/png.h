// PNG decoding through stb_image (pictures in assets and uploads; we never write PNG here).
#pragma once

#include <optional>
#include <string_view>

#include "platform/codec/image.h"

namespace ww::codec {

// Any PNG colour type and bit depth, converted to 8-bit RGBA (or RGB with channels 3).
// Data that is not PNG, damaged or truncated gives nullopt.
std::optional<Image> DecodePng(std::string_view bytes, int channels = 4);

// The eight-byte PNG signature.
bool LooksLikePng(std::string_view bytes);

}  // namespace ww::codec
