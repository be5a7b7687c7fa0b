// The fields of a material, for scripts.
#include "platform/world/material.h"

namespace ww::world {

void Material::Reflect(core::Fields& fields) const {
  fields.Add("name", name)
      .Add("color", color)
      .Add("emission", emission)
      .Add("lit", lit)
      .Add("picture", picture != nullptr);
}

}  // namespace ww::world
