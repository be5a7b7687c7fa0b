// Points, colours and 2D transforms of the 1920 × 1080 reference canvas.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/canvas_size.h"
#include "platform/core/color.h"

namespace ww::ui {

using core::kCanvasHeight;
using core::kCanvasWidth;

struct Vec2 {
  float x = 0;
  float y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
};

float Length(Vec2 v);

// Widgets share the engine's colours with the 3D world.
using core::Color;
using core::ParseColor;
using core::ToHex;

// Maps a widget's local points (origin at its pivot, y down) to canvas points.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1;  // linear part: x' = a x + c y, y' = b x + d y
  float tx = 0, ty = 0;

  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine Then(const Affine& outer) const;  // this first, then outer
  std::optional<Affine> Inverse() const;
  static Affine Make(Vec2 translation, float rotationDegrees, Vec2 scale);
};

}  // namespace ww::ui
