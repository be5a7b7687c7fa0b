// Joining meshes into one, for figures and props built from several shapes.
#include "platform/world/mesh.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace ww::world {

// Appends a transformed copy of one mesh to another, keeping the per-vertex arrays in step and
// moving the part's indices past the vertices already there. The part needs a normal and a uv for
// each position.
void Append(Mesh& into, const Mesh& part, const glm::mat4& transform, int bone, bool asSubMesh) {
  const auto base = static_cast<std::uint32_t>(into.positions.size());
  const auto firstIndex = static_cast<std::uint32_t>(into.indices.size());
  // The inverse transpose keeps normals square to the surface under uneven scale; it needs a
  // transform that can be inverted.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  for (std::size_t i = 0; i < part.positions.size(); ++i) {
    into.positions.push_back(glm::vec3(transform * glm::vec4(part.positions[i], 1)));
    into.normals.push_back(glm::normalize(normalMatrix * part.normals[i]));
    into.uvs.push_back(part.uvs[i]);
  }
  if (bone >= 0 || into.Skinned()) {
    // Vertices of an unskinned part, or from before the first bone, follow bone 0.
    into.boneIndices.resize(base, glm::uvec4(0));
    into.boneWeights.resize(base, glm::vec4(1, 0, 0, 0));
    into.boneIndices.resize(into.positions.size(),
                            glm::uvec4(static_cast<unsigned>(std::max(bone, 0)), 0, 0, 0));
    into.boneWeights.resize(into.positions.size(), glm::vec4(1, 0, 0, 0));
  }
  for (std::uint32_t index : part.indices) into.indices.push_back(base + index);
  const auto added = static_cast<std::uint32_t>(part.indices.size());
  if (asSubMesh || into.subMeshes.empty()) {
    into.subMeshes.push_back(SubMesh{firstIndex, added});
  } else {
    // Growing the last range relies on the new indices following it directly.
    into.subMeshes.back().indexCount += added;
  }
}

}  // namespace ww::world
