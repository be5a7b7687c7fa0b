// Draws a mesh at its node: one material per sub-mesh; a skinned renderer also gives the matrices
// of its bones.
#pragma once

#include <glm/mat4x4.hpp>
#include <memory>
#include <span>
#include <vector>

#include "platform/world/component.h"
#include "platform/world/material.h"
#include "platform/world/mesh.h"

namespace ww::world {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<const Mesh> shape, std::shared_ptr<Material> material);

  std::shared_ptr<const Mesh> mesh;
  // By sub-mesh; a sub-mesh past the end takes the last one.
  std::vector<std::shared_ptr<Material>> materials;

  // Whether a renderer draws it now: switched on, on an active node, with a mesh.
  bool Drawn() const { return mesh && ActiveAndEnabled(); }
  Material* MaterialFor(std::size_t subMesh) const;

  // visible: the renderer is switched on; materials.
  void ReflectOwn(core::Fields& fields) const override;

 protected:
  void Join(World& world) override;
};

class SkinnedMeshRenderer : public MeshRenderer {
 public:
  using MeshRenderer::MeshRenderer;

  // Bone i moves the vertices whose bone index is i.
  std::vector<Node*> bones;

  // Per bone, the matrix from the mesh as bound to the bone's pose now, in this node's space:
  // what a renderer uploads to skin the vertices and then draws with this node's world matrix.
  std::vector<glm::mat4> BoneMatrices() const;
};

// The bind poses of a skinned mesh whose bones stand as they do now round meshNode.
std::vector<glm::mat4> BindPoses(const Node& meshNode, std::span<Node* const> bones);

}  // namespace ww::world
