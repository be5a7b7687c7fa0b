// Colours as the scene files write them: named, "#rrggbb" or "#rrggbbaa".
#include "platform/core/color.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace ww::core {
namespace {

// Translates between colour text and four float channels. ParseColor tries the exact,
// case-sensitive names first and then the hex forms through HexByte, while ToHex goes back through
// ToByte and never yields a name.
constexpr std::array<std::pair<std::string_view, Color>, 12> kNamed{{
    {"red", {1, 0, 0, 1}},
    {"yellow", {1, 0.92f, 0.016f, 1}},
    {"blue", {0, 0, 1, 1}},
    {"orange", {1, 0.65f, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"pink", {1, 0.41f, 0.71f, 1}},
    {"lime", {0.75f, 1, 0, 1}},
    {"green", {0, 1, 0, 1}},
    {"white", {1, 1, 1, 1}},
    {"black", {0, 0, 0, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"clear", {0, 0, 0, 0}},
}};

std::optional<int> HexByte(std::string_view two) {
  int value = 0;
  for (char ch : two) {
    // Shifts the earlier digit up one hex place: "a0" becomes 10, then 10 * 16 + 0 = 160.
    value *= 16;
    if (ch >= '0' && ch <= '9') {
      value += ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
      value += ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
      value += ch - 'A' + 10;
    } else {
      return std::nullopt;
    }
  }
  return value;
}

// Clamping first keeps the result in 0 to 255, so it prints as two digits; 0.5 gives 128.
int ToByte(float channel) { return static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255)); }

}  // namespace

std::optional<Color> ParseColor(std::string_view text) {
  for (const auto& [name, color] : kNamed) {
    if (name == text) return color;
  }
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  std::array<float, 4> channels{0, 0, 0, 1};
  // Seven characters give three rounds and nine give four, so the short form keeps the preset
  // alpha of 1.
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    auto byte = HexByte(text.substr(1 + i * 2, 2));
    if (!byte) return std::nullopt;
    channels.at(i) = static_cast<float>(*byte) / 255.0f;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::string ToHex(const Color& color) {
  char buffer[10];
  const int alpha = ToByte(color.a);
  // Tests the rounded byte, so an alpha of 0.999 also prints in the short form.
  if (alpha == 255) {
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", ToByte(color.r), ToByte(color.g), ToByte(color.b));
  } else {
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", ToByte(color.r), ToByte(color.g),
                  ToByte(color.b), alpha);
  }
  return buffer;
}

}  // namespace ww::core
