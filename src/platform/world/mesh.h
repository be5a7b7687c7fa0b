// Triangle meshes as a renderer uploads them: positions, normals, picture points, indices in
// sub-meshes (one per material), and for skinned meshes up to four bones per vertex with the
// bones' bind poses.
//
// Winding: seen from its front, a triangle's corners run counter-clockwise on screen, OpenGL's
// default front face. In the world's own terms (y up, +z ahead and +x to the right of a node at
// heading 0: left-handed coordinates) the cross product (b − a) × (c − a) points to the back.
// Picture points: u runs left to right and v top to bottom over the picture, seen from the front.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

namespace ww::world {

struct SubMesh {
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

struct Mesh {
  std::string name;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<std::uint32_t> indices;  // three per triangle
  std::vector<SubMesh> subMeshes;

  // Skinned meshes only: per vertex, the bones that move it and their weights (summing to 1),
  // and per bone the inverse of its pose, in the mesh node's space, when the mesh was bound.
  std::vector<glm::uvec4> boneIndices;
  std::vector<glm::vec4> boneWeights;
  std::vector<glm::mat4> bindPoses;

  std::size_t VertexCount() const { return positions.size(); }
  bool Skinned() const { return !boneIndices.empty(); }
};

// Adds part's vertices, moved by transform, as one more sub-mesh of into (or into its last one
// when asSubMesh is false); with bone ≥ 0 the new vertices follow that bone alone.
void Append(Mesh& into, const Mesh& part, const glm::mat4& transform, int bone = -1, bool asSubMesh = false);

}  // namespace ww::world
