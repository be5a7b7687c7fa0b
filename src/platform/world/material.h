// How a surface looks: a tint, an optional picture, an emission colour, lit or not. Meshes share
// materials; a renderer that gives one mesh another look takes a copy.
#pragma once

#include <memory>
#include <string>

#include "platform/core/color.h"
#include "platform/core/picture.h"
#include "platform/core/reflect.h"

namespace ww::world {

class Material : public core::Reflectable {
 public:
  std::string name;
  // Multiplies the picture; its alpha is the material's alpha (below 1 draws blended, after the
  // opaque surfaces).
  core::Color color{1, 1, 1, 1};
  // Pixels shared with the widgets' pictures, so the renderer keeps one texture for both.
  std::shared_ptr<const core::Picture> picture;
  // Light of the surface's own, added whatever the lights do.
  core::Color emission{0, 0, 0, 1};
  // Faces, sheets and covers keep their picture's colours: they take no light.
  bool lit = true;

  bool Transparent() const { return color.a < 1; }

  void Reflect(core::Fields& fields) const override;
  std::string ReflectName() const override { return name; }
};

}  // namespace ww::world
