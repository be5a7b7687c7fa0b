// Camera matrices and the projection of world points onto the canvas.
#include "platform/world/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/canvas_size.h"
#include "platform/world/node.h"
#include "platform/world/reflect_values.h"
#include "platform/world/world.h"

namespace ww::world {

// Turns a camera's node pose and lens fields into matrices, and world points into canvas
// positions. WorldToScreen chains the rest: view matrix, projection, division by w, then the
// viewport's rectangle. Aspect feeds the field projection, so a change of viewport shape widens or
// narrows the view unless a custom matrix is set.
float Camera::Aspect() const {
  const float width = viewport.width * core::kCanvasWidth;
  const float height = viewport.height * core::kCanvasHeight;
  return width > 0 && height > 0 ? width / height : core::kCanvasWidth / core::kCanvasHeight;
}

CanvasRect Camera::ViewportOnCanvas() const {
  // The viewport counts y from the bottom and the canvas from the top: y 0 with height 0.5 gives
  // top 540, the lower half.
  return {viewport.x * core::kCanvasWidth, (1 - viewport.y - viewport.height) * core::kCanvasHeight,
          viewport.width * core::kCanvasWidth, viewport.height * core::kCanvasHeight};
}

glm::mat4 Camera::ViewMatrix() const {
  // The node looks along its +z; OpenGL's view looks along −z, so z turns round.
  const glm::mat4 pose = glm::translate(glm::mat4(1), node().Position()) * glm::mat4_cast(node().Rotation());
  // Right to left: the inverse brings a world point into the node's space, then the flip acts on
  // it, so a point 5 ahead lands at z −5.
  return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix() const {
  return customProjection_ ? *customProjection_ : FieldProjection();
}

glm::mat4 Camera::FieldProjection() const {
  const float aspect = Aspect();
  if (orthographic) {
    const float size = orthographicSize;
    return glm::ortho(-size * aspect, size * aspect, -size, size, nearClipPlane, farClipPlane);
  }
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

std::optional<glm::vec2> Camera::WorldToScreen(glm::vec3 point) const {
  const glm::vec4 clip = ProjectionMatrix() * ViewMatrix() * glm::vec4(point, 1);
  // In perspective w is the distance ahead; dividing by zero or a negative w would blow up or
  // mirror the point.
  if (clip.w <= 0) return std::nullopt;
  const glm::vec2 device = glm::vec2(clip) / clip.w;
  const CanvasRect rect = ViewportOnCanvas();
  return glm::vec2(rect.left + (device.x + 1) / 2 * rect.width, rect.top + (1 - device.y) / 2 * rect.height);
}

void Camera::ReflectOwn(core::Fields& fields) const {
  fields.Add("orthographic", orthographic)
      .Add("orthographicSize", Tidy(orthographicSize))
      .Add("fieldOfView", Tidy(fieldOfView))
      .Add("nearClipPlane", Tidy(nearClipPlane))
      .Add("farClipPlane", Tidy(farClipPlane))
      .AddValue("viewport", NumberRecord({{"x", viewport.x},
                                          {"y", viewport.y},
                                          {"width", viewport.width},
                                          {"height", viewport.height}}));
}

void Camera::Join(World& world) { world.Enlist(*this); }

}  // namespace ww::world
