// Stepping the world's components and reaching its nodes.
#include "platform/world/world.h"

#include "platform/core/app.h"

namespace ww::world {

// Steps the components that enlisted with the world and looks up nodes by path. Each frame moves
// navigation first, then the active animators, then silences sounds that no longer take part.
// Rigid bodies move separately, by the fixed step.
World::World() : root_(std::make_unique<Node>(*this, nullptr, "")) {}

World::~World() = default;

Node* World::Find(std::string_view path) const {
  // The search starts at the root's children, so the unnamed root itself is never a match.
  for (const auto& child : root_->children()) {
    if (Node* found = child->FindInSubtree(path)) return found;
  }
  return nullptr;
}

Camera* World::MainCamera() const {
  return mainCamera && mainCamera->ActiveAndEnabled() ? mainCamera : nullptr;
}

std::shared_ptr<services::AudioSource> World::NewAudioSource() const {
  auto* audio = app().services().Find<services::Audio>();
  return audio ? audio->CreateSource() : std::make_shared<services::AudioSource>();
}

void World::Update() {
  const auto seconds = static_cast<float>(app().clock().deltaTime);
  navigation_.Step(seconds, floorHeight);
  for (Animator* animator : animators_) {
    if (animator->ActiveAndEnabled()) animator->Advance(seconds);
  }
  for (SoundSource* sound : sounds_) sound->Silence();
}

void World::FixedUpdate() {
  for (RigidBody* body : bodies_)
    body->Step(static_cast<float>(core::Clock::kFixedStep), gravity, floorHeight);
}

void World::Reflect(core::Fields& fields) const {
  // The camera reported is the one in effect, so an inactive mainCamera shows as null.
  Behaviour::Reflect(fields);
  fields.Add("ambient", ambient).Add("mainCamera", MainCamera());
}

}  // namespace ww::world
