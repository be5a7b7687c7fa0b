// A node of the world's scene graph: a name, a transform relative to its parent, an active flag,
// children it owns, and the components it carries.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/reflect.h"
#include "platform/world/component.h"
#include "platform/world/rotation.h"

namespace ww::world {

class Node : public core::Reflectable {
 public:
  Node(World& world, Node* parent, std::string name);
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node() override;

  const std::string& name() const { return name_; }
  World& world() const { return world_; }
  Node* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  Node& AddChild(std::string name);

  bool activeSelf = true;
  void SetActive(bool active) { activeSelf = active; }
  // Active itself and every parent up to the root.
  bool ActiveInHierarchy() const;

  // Relative to the parent.
  glm::vec3 localPosition{0, 0, 0};
  glm::quat localRotation{1, 0, 0, 0};
  glm::vec3 localScale{1, 1, 1};
  glm::vec3 LocalEulerAngles() const { return ToEuler(localRotation); }
  void SetLocalEulerAngles(glm::vec3 degrees) { localRotation = FromEuler(degrees); }

  glm::mat4 LocalMatrix() const;
  // Local to world: the parents' matrices, then this one.
  glm::mat4 WorldMatrix() const;
  glm::vec3 Position() const;
  void SetPosition(glm::vec3 position);
  // Parents' rotations, then this one (scale does not turn anything).
  glm::quat Rotation() const;
  void SetRotation(const glm::quat& rotation);
  glm::vec3 EulerAngles() const { return ToEuler(Rotation()); }
  void SetEulerAngles(glm::vec3 degrees) { SetRotation(FromEuler(degrees)); }
  // Where the node looks: its +z axis in the world.
  glm::vec3 Forward() const;
  float Heading() const { return HeadingOf(Forward()); }

  // A descendant by a path of child names, "arm/hand": each name is a child of the one before.
  Node* Find(std::string_view path) const;
  // The first node of the subtree in tree order (depth first, each node before its children)
  // named after the path's first name from which the rest of the path leads on.
  Node* FindInSubtree(std::string_view path) const;

  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }
  // The first component of that kind, or nullptr.
  template <class T>
  T* Get() const {
    for (const auto& component : components_) {
      if (auto* found = dynamic_cast<T*>(component.get())) return found;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  void Reflect(core::Fields& fields) const override;
  std::string ReflectName() const override { return name_; }

 private:
  void Attach(std::unique_ptr<Component> component);

  World& world_;
  Node* parent_;
  std::string name_;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace ww::world
