// Colour parsing and affine transforms.
#include "platform/ui/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

namespace ww::ui {
namespace {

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

int ToByte(float channel) { return static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255)); }

}  // namespace

float Length(Vec2 v) { return std::hypot(v.x, v.y); }

std::optional<Color> ParseColor(std::string_view text) {
  for (const auto& [name, color] : kNamed) {
    if (name == text) return color;
  }
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  std::array<float, 4> channels{0, 0, 0, 1};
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
  if (alpha == 255) {
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", ToByte(color.r), ToByte(color.g), ToByte(color.b));
  } else {
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", ToByte(color.r), ToByte(color.g),
                  ToByte(color.b), alpha);
  }
  return buffer;
}

Affine Affine::Then(const Affine& outer) const {
  return Affine{outer.a * a + outer.c * b,
                outer.b * a + outer.d * b,
                outer.a * c + outer.c * d,
                outer.b * c + outer.d * d,
                outer.a * tx + outer.c * ty + outer.tx,
                outer.b * tx + outer.d * ty + outer.ty};
}

std::optional<Affine> Affine::Inverse() const {
  const float det = a * d - b * c;
  if (std::abs(det) < 1e-12f) return std::nullopt;
  const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return Affine{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine Affine::Make(Vec2 translation, float rotationDegrees, Vec2 scale) {
  const float radians = rotationDegrees * std::numbers::pi_v<float> / 180.0f;
  const float cosine = std::cos(radians), sine = std::sin(radians);
  // y grows downwards on the canvas, so a positive angle turns counter-clockwise on screen.
  return Affine{cosine * scale.x, -sine * scale.x, sine * scale.y,
                cosine * scale.y, translation.x,   translation.y};
}

}  // namespace ww::ui
