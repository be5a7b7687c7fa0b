// Membership of behaviours in a scene.
#include "platform/core/scene.h"

#include <algorithm>

#include "platform/core/app.h"

namespace ww::core {

// Holds one scene's behaviours from Attach until Sweep or Unload. Attach fills in the links and
// name and stores the object before Awake, so Awake can already use them. Both removal paths take
// objects out of the list before App::Free runs OnDestroy, so a Find made there meets no emptied
// slot.
void Scene::Attach(std::unique_ptr<Behaviour> object, std::string name) {
  Behaviour& ref = *object;
  ref.app_ = &app_;
  ref.scene_ = this;
  ref.name_ = std::move(name);
  objects_.push_back(std::move(object));
  ref.Awake();
}

Behaviour* Scene::Find(std::string_view name) const {
  for (const auto& object : objects_) {
    if (!object->destroyed_ && object->name_ == name) return object.get();
  }
  return nullptr;
}

void Scene::Sweep() {
  std::vector<std::unique_ptr<Behaviour>> dead;
  for (auto& object : objects_) {
    if (object->destroyed_) dead.push_back(std::move(object));
  }
  std::erase(objects_, nullptr);
  for (auto& object : dead) app_.Free(*object);
}

std::vector<std::unique_ptr<Behaviour>> Scene::Unload() {
  std::vector<std::unique_ptr<Behaviour>> kept;
  std::vector<std::unique_ptr<Behaviour>> dead;
  for (auto& object : objects_) {
    // A process-wide behaviour already marked destroyed is freed here, not handed on.
    if (object->processWide_ && !object->destroyed_) {
      object->scene_ = nullptr;
      kept.push_back(std::move(object));
    } else {
      dead.push_back(std::move(object));
    }
  }
  objects_.clear();
  for (auto& object : dead) app_.Free(*object);
  return kept;
}

}  // namespace ww::core
