// The 3D world of a scene, as the behaviour "World": the node tree and what walks it. Its Update
// moves the agents, the animators and the sound sources by the frame's game time; its FixedUpdate
// moves the rigid bodies by the 0.02 s steps. A renderer reads the lists of cameras, mesh
// renderers and lights with the ambient colour, and draws what they give.
#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/color.h"
#include "platform/services/audio.h"
#include "platform/world/animator.h"
#include "platform/world/camera.h"
#include "platform/world/light.h"
#include "platform/world/mesh_renderer.h"
#include "platform/world/navigation.h"
#include "platform/world/node.h"
#include "platform/world/rigid_body.h"
#include "platform/world/sound_source.h"

namespace ww::world {

class World : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "World";

  World();
  ~World() override;

  Node& root() { return *root_; }
  const Node& root() const { return *root_; }
  // The first node in tree order (depth first, each node before its children) named after the
  // path's first name from which the rest of the path ("bed3/sheet") leads on; inactive nodes are
  // found too.
  Node* Find(std::string_view path) const;

  core::Color ambient{0.25f, 0.25f, 0.25f, 1};
  glm::vec3 gravity{0, -9.81f, 0};
  // The floor agents walk and bodies rest on.
  float floorHeight = 0;
  // The camera that projects nodes' screen points; it counts only while it takes part.
  Camera* mainCamera = nullptr;
  Camera* MainCamera() const;

  Navigation& navigation() { return navigation_; }

  // In the order they joined.
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
  const std::vector<Light*>& lights() const { return lights_; }

  // Components join the lists that step or draw them.
  void Enlist(Camera& camera) { cameras_.push_back(&camera); }
  void Enlist(MeshRenderer& renderer) { renderers_.push_back(&renderer); }
  void Enlist(Light& light) { lights_.push_back(&light); }
  void Enlist(Animator& animator) { animators_.push_back(&animator); }
  void Enlist(RigidBody& body) { bodies_.push_back(&body); }
  void Enlist(SoundSource& sound) { sounds_.push_back(&sound); }
  // A source of the App's audio service, or a free one when it has none (it then never plays on).
  std::shared_ptr<services::AudioSource> NewAudioSource() const;

  void Update() override;
  void FixedUpdate() override;

  void Reflect(core::Fields& fields) const override;

 private:
  std::unique_ptr<Node> root_;
  Navigation navigation_;
  std::vector<Camera*> cameras_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<Light*> lights_;
  std::vector<Animator*> animators_;
  std::vector<RigidBody*> bodies_;
  std::vector<SoundSource*> sounds_;
};

}  // namespace ww::world
