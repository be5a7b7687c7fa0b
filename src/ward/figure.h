// The ward's figure in code: 15 bones under a root standing at the feet, a body skinned to them
// from boxes, a face disc and a back-of-head disc on the head, an X-ray skeleton skinned to the
// same bones, and an animator whose states are the ones the characters play.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/world/animator.h"
#include "platform/world/mesh_renderer.h"
#include "platform/world/node.h"

namespace ww::ward {

struct FigureLook {
  core::Color body{0.92f, 0.92f, 0.9f, 1};
  core::Color face{1, 1, 1, 1};
  core::Color back{0.3f, 0.2f, 0.12f, 1};
  core::Color skeleton{0.95f, 0.95f, 1, 1};
};

struct Figure {
  static constexpr int kBones = 15;

  world::Node* root = nullptr;
  world::Node* head = nullptr;
  world::Node* face = nullptr;
  world::Node* back = nullptr;
  world::Node* skeleton = nullptr;
  world::SkinnedMeshRenderer* body = nullptr;
  world::Animator* animator = nullptr;
  std::vector<world::Node*> bones;
};

// States "Idle", "Bed", "Movement" (a walk, its pace times the number "speed") and "Shocked";
// the characters' triggers and the boolean "walk". One controller serves every figure.
std::shared_ptr<const world::AnimatorController> FigureController();

// A new figure under parent, standing at its origin and looking along +z.
Figure BuildFigure(world::Node& parent, const std::string& name, const FigureLook& look);

}  // namespace ww::ward
