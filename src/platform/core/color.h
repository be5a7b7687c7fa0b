// Colours of widgets and materials, and their text form in scene files and scripts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/reflect.h"

namespace ww::core {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

// "#rrggbb", "#rrggbbaa" or a named colour (red, yellow, blue, orange, cyan, pink, lime, green,
// white, black, grey, clear).
std::optional<Color> ParseColor(std::string_view text);
// "#rrggbb", or "#rrggbbaa" when not opaque.
std::string ToHex(const Color& color);
inline Value ReflectValue(const Color& color) { return Value{ToHex(color)}; }

}  // namespace ww::core
