// A camera on its node: it looks along the node's +z with the node's +y up, through an
// orthographic or perspective projection (or one set from outside, for blending the two), into a
// viewport that is a part of the screen.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

#include "platform/world/component.h"

namespace ww::world {

// Fractions of the screen: x from the left, y from the bottom (as glViewport counts).
struct Viewport {
  float x = 0;
  float y = 0;
  float width = 1;
  float height = 1;
  friend bool operator==(const Viewport&, const Viewport&) = default;
};

// A viewport in canvas units, from the canvas's top left corner.
struct CanvasRect {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
};

class Camera : public Component {
 public:
  bool orthographic = false;
  float orthographicSize = 5;  // half the height of the view, in world units
  float fieldOfView = 60;      // vertical, in degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Viewport viewport;

  // Width over height of the viewport on the 1920 × 1080 canvas.
  float Aspect() const;
  CanvasRect ViewportOnCanvas() const;

  // World to view space, OpenGL's: the camera at the origin looking along −z, y up. The node's
  // scale plays no part.
  glm::mat4 ViewMatrix() const;
  // The matrix set from outside while there is one, else the one the fields make.
  glm::mat4 ProjectionMatrix() const;
  // The projection the fields make: orthographic or perspective, OpenGL's clip space.
  glm::mat4 FieldProjection() const;
  // Until reset, the projection is this matrix whatever the fields say.
  void SetProjectionMatrix(const glm::mat4& projection) { customProjection_ = projection; }
  void ResetProjectionMatrix() { customProjection_.reset(); }
  bool HasCustomProjection() const { return customProjection_.has_value(); }

  // Where a world point shows on the canvas (x from the left, y down, 1920 × 1080); nullopt for a
  // point behind the camera.
  std::optional<glm::vec2> WorldToScreen(glm::vec3 point) const;

  void ReflectOwn(core::Fields& fields) const override;

 protected:
  void Join(World& world) override;

 private:
  std::optional<glm::mat4> customProjection_;
};

}  // namespace ww::world
