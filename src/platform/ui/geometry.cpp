// Lengths and affine transforms of the canvas.
#include "platform/ui/geometry.h"

#include <cmath>
#include <numbers>

namespace ww::ui {

float Length(Vec2 v) { return std::hypot(v.x, v.y); }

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
