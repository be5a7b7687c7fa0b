// What a node can carry (a mesh, a camera, an animator, a navigation agent…): it belongs to one
// node, can be switched off, and shows its fields on the node it sits on.
#pragma once

#include <string>

#include "platform/core/reflect.h"

namespace ww::world {

class Node;
class World;

class Component : public core::Reflectable {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  Node& node() const { return *node_; }
  World& world() const;

  bool enabled = true;
  // Enabled, on a node that is active in the hierarchy: only then does it take part.
  bool ActiveAndEnabled() const;

  // Its own fields, listed among the fields of its node too (where two components of a node share
  // a name, the node shows the first one's).
  virtual void ReflectOwn(core::Fields& fields) const { (void)fields; }
  // enabled, its own fields, then the node's.
  void Reflect(core::Fields& fields) const override;
  std::string ReflectName() const override;

 protected:
  // Called once the node holds it: the component joins the lists of the world that steps or draws
  // it.
  virtual void Join(World& world) { (void)world; }

 private:
  friend class Node;
  Node* node_ = nullptr;
};

}  // namespace ww::world
