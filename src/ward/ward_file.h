// The ward's scene file (assets/scenes/ward.json): the props as generated shapes with their places
// and colours, the part lists that repeat (a bed, a console), and named lists of places.
//
// A file is {"templates": {"NAME": [PART…]}, "props": [PROP…], "places": {"NAME": [[x, y, z]…]}}.
// A PART is {"name", "shape": "box"|"quad"|"disc"|"cylinder"|"sphere", "size": [x, y, z],
// "position", "rotation" (Euler degrees), "scale", "color": "#rrggbb", "emission", "lit",
// "picture": one of the ward's painted pictures (ward_pictures.h)}; a
// PROP is a PART, or {"name", "template": NAME, "position", "rotation", "scale"} (a node whose
// children are the template's parts), or a node without shape; "parent" names an earlier prop
// (a path of names) to hang it under. A broken entry is logged and skipped; the rest still load.
#pragma once

#include <filesystem>
#include <glm/vec3.hpp>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/log.h"

namespace ww::ward {

enum class Shape { None, Box, Quad, Disc, Cylinder, Sphere };

struct WardPart {
  std::string name;
  std::string parent;
  std::string templateName;
  Shape shape = Shape::None;
  // Box: the sides; quad: x by y; disc and sphere: x is the diameter; cylinder: x the
  // diameter and y the height.
  glm::vec3 size{1, 1, 1};
  glm::vec3 position{0, 0, 0};
  glm::vec3 rotation{0, 0, 0};
  glm::vec3 scale{1, 1, 1};
  core::Color color{1, 1, 1, 1};
  core::Color emission{0, 0, 0, 1};
  bool lit = true;
  std::string picture;
};

struct WardFile {
  std::map<std::string, std::vector<WardPart>, std::less<>> templates;
  std::vector<WardPart> props;
  std::map<std::string, std::vector<glm::vec3>, std::less<>> places;

  // The places of a list, or an empty list when the file has none of that name.
  const std::vector<glm::vec3>& Places(std::string_view name) const;

  static WardFile Parse(std::string_view json, std::string_view origin, const core::Log& log);
  // An unreadable file is logged and gives an empty ward.
  static WardFile Load(const std::filesystem::path& file, const core::Log& log);
};

}  // namespace ww::ward
