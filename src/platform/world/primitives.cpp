// Box, quad, disc, cylinder and sphere as grids and fans of front-outwards triangles.
#include "platform/world/primitives.h"

#include <glm/geometric.hpp>
#include <numbers>

namespace ww::world {
namespace {

constexpr float kTurn = 2 * std::numbers::pi_v<float>;

// Where a face is and how a viewer in front of it sees it: right and up are the viewer's.
struct Face {
  glm::vec3 centre;
  glm::vec3 normal;
  glm::vec3 up;
  glm::vec3 Right() const { return glm::cross(normal, up); }
};

std::uint32_t AddVertex(Mesh& mesh, glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
  mesh.positions.push_back(position);
  mesh.normals.push_back(normal);
  mesh.uvs.push_back(uv);
  return static_cast<std::uint32_t>(mesh.positions.size() - 1);
}

// A grid of columns × rows quads; surface(s, t) gives the point and normal at s (0 … 1, to the
// viewer's right) and t (0 … 1, upwards). Each quad is two triangles counter-clockwise to the
// viewer: bottom left, bottom right, top right; bottom left, top right, top left.
template <class Surface>
void AddGrid(Mesh& mesh, int columns, int rows, Surface surface) {
  const auto first = static_cast<std::uint32_t>(mesh.positions.size());
  for (int row = 0; row <= rows; ++row) {
    for (int column = 0; column <= columns; ++column) {
      const glm::vec2 st(static_cast<float>(column) / columns, static_cast<float>(row) / rows);
      const auto [position, normal] = surface(st.x, st.y);
      AddVertex(mesh, position, normal, {st.x, 1 - st.y});
    }
  }
  const auto stride = static_cast<std::uint32_t>(columns + 1);
  for (std::uint32_t row = 0; row < static_cast<std::uint32_t>(rows); ++row) {
    for (std::uint32_t column = 0; column < static_cast<std::uint32_t>(columns); ++column) {
      const std::uint32_t bottomLeft = first + row * stride + column;
      const std::uint32_t topLeft = bottomLeft + stride;
      mesh.indices.insert(mesh.indices.end(),
                          {bottomLeft, bottomLeft + 1, topLeft + 1, bottomLeft, topLeft + 1, topLeft});
    }
  }
}

void AddRectangle(Mesh& mesh, const Face& face, glm::vec2 size) {
  const glm::vec3 right = face.Right();
  AddGrid(mesh, 1, 1, [&](float s, float t) {
    const glm::vec3 position = face.centre + right * ((s - 0.5f) * size.x) + face.up * ((t - 0.5f) * size.y);
    return std::pair{position, face.normal};
  });
}

// A fan round the centre, counter-clockwise to the viewer.
void AddDisc(Mesh& mesh, const Face& face, float radius, int segments) {
  const glm::vec3 right = face.Right();
  const std::uint32_t centre = AddVertex(mesh, face.centre, face.normal, {0.5f, 0.5f});
  for (int k = 0; k <= segments; ++k) {
    const float angle = kTurn * static_cast<float>(k) / segments;
    const glm::vec2 circle(std::cos(angle), std::sin(angle));
    AddVertex(mesh, face.centre + (right * circle.x + face.up * circle.y) * radius, face.normal,
              {0.5f + circle.x / 2, 0.5f - circle.y / 2});
  }
  for (int k = 0; k < segments; ++k) {
    const auto ring = centre + 1 + static_cast<std::uint32_t>(k);
    mesh.indices.insert(mesh.indices.end(), {centre, ring, ring + 1});
  }
}

Mesh Finish(Mesh mesh, const char* name) {
  mesh.name = name;
  mesh.subMeshes = {SubMesh{0, static_cast<std::uint32_t>(mesh.indices.size())}};
  return mesh;
}

// The direction out of a shape round y at s of a turn: clockwise seen from above, so that s runs
// to the right of a viewer outside.
glm::vec3 Around(float s) { return {std::sin(-kTurn * s), 0, std::cos(-kTurn * s)}; }

}  // namespace

Mesh MakeBox(glm::vec3 size) {
  const glm::vec3 half = size / 2.0f;
  Mesh mesh;
  const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  AddRectangle(mesh, {z * half.z, z, y}, {size.x, size.y});
  AddRectangle(mesh, {-z * half.z, -z, y}, {size.x, size.y});
  AddRectangle(mesh, {x * half.x, x, y}, {size.z, size.y});
  AddRectangle(mesh, {-x * half.x, -x, y}, {size.z, size.y});
  AddRectangle(mesh, {y * half.y, y, z}, {size.x, size.z});
  AddRectangle(mesh, {-y * half.y, -y, -z}, {size.x, size.z});
  return Finish(std::move(mesh), "box");
}

Mesh MakeQuad(glm::vec2 size) {
  Mesh mesh;
  AddRectangle(mesh, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, size);
  return Finish(std::move(mesh), "quad");
}

Mesh MakeDisc(float radius, int segments) {
  Mesh mesh;
  AddDisc(mesh, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, radius, std::max(segments, 3));
  return Finish(std::move(mesh), "disc");
}

Mesh MakeCylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  Mesh mesh;
  AddGrid(mesh, segments, 1, [&](float s, float t) {
    const glm::vec3 out = Around(s);
    return std::pair{out * radius + glm::vec3(0, (t - 0.5f) * height, 0), out};
  });
  AddDisc(mesh, {{0, height / 2, 0}, {0, 1, 0}, {0, 0, 1}}, radius, segments);
  AddDisc(mesh, {{0, -height / 2, 0}, {0, -1, 0}, {0, 0, -1}}, radius, segments);
  return Finish(std::move(mesh), "cylinder");
}

Mesh MakeSphere(float radius, int segments, int rings) {
  Mesh mesh;
  AddGrid(mesh, std::max(segments, 3), std::max(rings, 2), [&](float s, float t) {
    const float latitude = std::numbers::pi_v<float> * (t - 0.5f);
    const glm::vec3 out = Around(s) * std::cos(latitude) + glm::vec3(0, std::sin(latitude), 0);
    return std::pair{out * radius, out};
  });
  return Finish(std::move(mesh), "sphere");
}

}  // namespace ww::world
