// Materials of mesh renderers and the bone matrices of skinned ones.
#include "platform/world/mesh_renderer.h"

#include <glm/matrix.hpp>

#include "platform/world/node.h"
#include "platform/world/world.h"

namespace ww::world {

// Picks materials for sub-meshes and computes the matrices that skin vertices. BindPoses records
// where the bones stand relative to the mesh node, and BoneMatrices later measures their movement
// against that record.
MeshRenderer::MeshRenderer(std::shared_ptr<const Mesh> shape, std::shared_ptr<Material> material)
    : mesh(std::move(shape)), materials{std::move(material)} {}

Material* MeshRenderer::MaterialFor(std::size_t subMesh) const {
  if (materials.empty()) return nullptr;
  // With two materials, sub-mesh 5 takes index 1.
  return materials[std::min(subMesh, materials.size() - 1)].get();
}

void MeshRenderer::ReflectOwn(core::Fields& fields) const {
  core::Value::List list;
  for (const auto& material : materials) list.push_back(core::ToValue(material.get()));
  fields.Add("visible", enabled).AddValue("materials", core::Value{std::move(list)});
}

void MeshRenderer::Join(World& world) { world.Enlist(*this); }

std::vector<glm::mat4> SkinnedMeshRenderer::BoneMatrices() const {
  const glm::mat4 toMesh = glm::inverse(node().WorldMatrix());
  std::vector<glm::mat4> matrices;
  matrices.reserve(bones.size());
  for (std::size_t i = 0; i < bones.size(); ++i) {
    const glm::mat4 bindPose = mesh && i < mesh->bindPoses.size() ? mesh->bindPoses[i] : glm::mat4(1);
    // Right to left: mesh space to the bone's space at binding, out to the world by the bone's
    // present pose, back into the mesh node's space. A null bone leaves its vertices unmoved.
    matrices.push_back(bones[i] ? toMesh * bones[i]->WorldMatrix() * bindPose : glm::mat4(1));
  }
  return matrices;
}

std::vector<glm::mat4> BindPoses(const Node& meshNode, std::span<Node* const> bones) {
  const glm::mat4 toMesh = glm::inverse(meshNode.WorldMatrix());
  std::vector<glm::mat4> poses;
  poses.reserve(bones.size());
  // Inverted so that BoneMatrices yields the identity while nothing has moved.
  for (const Node* bone : bones) poses.push_back(glm::inverse(toMesh * bone->WorldMatrix()));
  return poses;
}

}  // namespace ww::world
