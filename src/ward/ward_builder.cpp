// Generated meshes and plain materials for the ward's props.
#include "ward/ward_builder.h"

#include <memory>

#include "platform/world/primitives.h"
#include "ward/ward_pictures.h"

namespace ww::ward {
namespace {

// Turns the part's size into the measures each primitive takes: x is a diameter for round shapes
// and is halved to a radius, so a sphere of size 1 gets radius 0.5. Shape::None gives nullptr,
// which BuildPart takes as a node without a renderer.
std::shared_ptr<const world::Mesh> MeshOf(const WardPart& part) {
  switch (part.shape) {
    case Shape::Box:
      return std::make_shared<world::Mesh>(world::MakeBox(part.size));
    case Shape::Quad:
      return std::make_shared<world::Mesh>(world::MakeQuad({part.size.x, part.size.y}));
    case Shape::Disc:
      return std::make_shared<world::Mesh>(world::MakeDisc(part.size.x / 2));
    case Shape::Cylinder:
      return std::make_shared<world::Mesh>(world::MakeCylinder(part.size.x / 2, part.size.y));
    case Shape::Sphere:
      return std::make_shared<world::Mesh>(world::MakeSphere(part.size.x / 2));
    case Shape::None:
      break;
  }
  return nullptr;
}

void Place(world::Node& node, const WardPart& part) {
  node.localPosition = part.position;
  node.SetLocalEulerAngles(part.rotation);
  node.localScale = part.scale;
}

}  // namespace

// The transform is set even for a part without a shape, so such a node can serve as a pivot for
// its children.
world::Node& BuildPart(world::Node& parent, const WardPart& part) {
  world::Node& node = parent.AddChild(part.name);
  Place(node, part);
  if (auto mesh = MeshOf(part)) {
    auto material = std::make_shared<world::Material>();
    material->name = part.name;
    material->color = part.color;
    material->emission = part.emission;
    material->lit = part.lit;
    material->picture = WardPicture(part.picture);
    node.Add<world::MeshRenderer>(std::move(mesh), std::move(material));
  }
  return node;
}

void BuildWard(world::World& world, const WardFile& ward, const core::Log& log) {
  for (const WardPart& prop : ward.props) {
    // Only props built so far can be found, so the file's order matters: a child listed before its
    // parent is skipped, and so are props that hang under a skipped one.
    world::Node* parent = prop.parent.empty() ? &world.root() : world.Find(prop.parent);
    if (!parent) {
      log.Line("ward: prop " + prop.name + " skipped: no parent \"" + prop.parent + "\"");
      continue;
    }
    world::Node& node = BuildPart(*parent, prop);
    if (prop.templateName.empty()) continue;
    // The template must exist, since the result of find is used unchecked; WardFile::Parse drops
    // props that name an unknown one. The parts hang directly under the prop's node, and their own
    // parent field is not read.
    for (const WardPart& part : ward.templates.find(prop.templateName)->second) BuildPart(node, part);
  }
}

}  // namespace ww::ward
