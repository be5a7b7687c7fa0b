// Transforms, lookup and reflection of scene-graph nodes, and what ties a component to its node.
#include "platform/world/node.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/world/camera.h"
#include "platform/world/reflect_values.h"
#include "platform/world/world.h"

namespace ww::world {

// World transforms are computed on demand by climbing the parent chain, so a change to a node's
// local fields shows in its descendants' next query with nothing to refresh. Lookups descend
// through the owned children. In reflection, whichever side is asked, component or node, adds its
// own fields first, and the other fills in only names still free.
World& Component::world() const { return node_->world(); }

bool Component::ActiveAndEnabled() const { return enabled && node_->ActiveInHierarchy(); }

namespace {

// Adds the fields of from whose names into does not have yet: where a node's components share a
// field name, the first one's shows.
void AddNew(core::Fields& into, const core::Fields& from) {
  for (const auto& [name, value] : from.entries()) {
    if (!into.Get(name)) into.AddValue(name, value);
  }
}

}  // namespace

void Component::Reflect(core::Fields& fields) const {
  fields.Add("enabled", enabled);
  ReflectOwn(fields);
  AddNew(fields, core::FieldsOf(*node_));
}

std::string Component::ReflectName() const { return node_->name(); }

Node::Node(World& world, Node* parent, std::string name)
    : world_(world), parent_(parent), name_(std::move(name)) {}

Node::~Node() = default;

Node& Node::AddChild(std::string name) {
  children_.push_back(std::make_unique<Node>(world_, this, std::move(name)));
  return *children_.back();
}

bool Node::ActiveInHierarchy() const {
  for (const Node* node = this; node; node = node->parent_) {
    if (!node->activeSelf) return false;
  }
  return true;
}

glm::mat4 Node::LocalMatrix() const {
  // Scale applies first, then rotation, then translation: with scale 2, a quarter turn about y and
  // position (1, 0, 0), the point (0, 0, 1) goes to (0, 0, 2), (2, 0, 0) and finally (3, 0, 0).
  return glm::scale(glm::translate(glm::mat4(1), localPosition) * glm::mat4_cast(localRotation), localScale);
}

glm::mat4 Node::WorldMatrix() const {
  return parent_ ? parent_->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Node::Position() const { return glm::vec3(WorldMatrix()[3]); }

void Node::SetPosition(glm::vec3 position) {
  // Undoes the parent's whole transform: under an unrotated parent at x = 10 with scale 2, world x
  // 14 is stored as 2. The inverse needs nonzero scales on every ancestor.
  localPosition =
      parent_ ? glm::vec3(glm::inverse(parent_->WorldMatrix()) * glm::vec4(position, 1)) : position;
}

glm::quat Node::Rotation() const { return parent_ ? parent_->Rotation() * localRotation : localRotation; }

void Node::SetRotation(const glm::quat& rotation) {
  // Normalizing keeps rounding from building up when a rotation is read, turned and set again step
  // after step.
  localRotation = glm::normalize(parent_ ? glm::inverse(parent_->Rotation()) * rotation : rotation);
}

glm::vec3 Node::Forward() const { return Rotation() * kForward; }

Node* Node::Find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (const auto& child : children_) {
    if (child->name_ != first) continue;
    if (slash == std::string_view::npos) return child.get();
    // A dead end moves on to the next sibling of the same name, so "arm/hand" is found under a
    // second arm when the first has no hand.
    if (Node* found = child->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

Node* Node::FindInSubtree(std::string_view path) const {
  const auto slash = path.find('/');
  if (name_ == path.substr(0, slash)) {
    if (slash == std::string_view::npos) return const_cast<Node*>(this);
    if (Node* found = Find(path.substr(slash + 1))) return found;
  }
  for (const auto& child : children_) {
    if (Node* found = child->FindInSubtree(path)) return found;
  }
  return nullptr;
}

void Node::Attach(std::unique_ptr<Component> component) {
  Component& ref = *component;
  // The node link and ownership are in place before Join gets the world; ref stays valid because
  // moving the unique_ptr leaves the component where it is.
  ref.node_ = this;
  components_.push_back(std::move(component));
  ref.Join(world_);
}

void Node::Reflect(core::Fields& fields) const {
  const Camera* camera = world_.MainCamera();
  const auto screen = camera ? camera->WorldToScreen(Position()) : std::nullopt;
  fields.Add("name", name_)
      .Add("active", ActiveInHierarchy())
      .Add("activeSelf", activeSelf)
      .AddValue("position", VectorValue(Position()))
      .AddValue("localPosition", VectorValue(localPosition))
      .AddValue("rotation", AnglesValue(EulerAngles()))
      .AddValue("localRotation", AnglesValue(LocalEulerAngles()))
      .AddValue("localScale", VectorValue(localScale))
      .AddValue("screen", screen ? PointValue(*screen) : core::Value{});
  for (const auto& component : components_) {
    core::Fields own;
    // ReflectOwn rather than Reflect, which would ask for this node's fields in turn.
    component->ReflectOwn(own);
    AddNew(fields, own);
  }
}

}  // namespace ww::world
