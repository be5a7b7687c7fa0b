// Reading the ward's scene file entry by entry, so that one broken entry costs only itself.
#include "ward/ward_file.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "ward/ward_pictures.h"

namespace ww::ward {
namespace {

using nlohmann::json;

// A fault of one entry; caught where the entry is read, logged, and the entry skipped.
struct BadEntry : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Integers and fractions both count as numbers, so [1, 2.5, 0] is accepted; two or four values
// make the entry broken.
glm::vec3 VectorOf(const json& value, const std::string& what) {
  if (!value.is_array() || value.size() != 3) throw BadEntry(what + " is not [x, y, z]");
  glm::vec3 result;
  for (glm::length_t i = 0; i < 3; ++i) {
    if (!value[i].is_number()) throw BadEntry(what + " holds a value that is not a number");
    result[i] = value[i].get<float>();
  }
  return result;
}

// The fallback stands in for a missing field only. A field that is present but wrong, null
// included, throws and costs the whole entry.
glm::vec3 Vector(const json& node, const char* field, glm::vec3 fallback) {
  return node.contains(field) ? VectorOf(node[field], field) : fallback;
}

core::Color ColorField(const json& node, const char* field, core::Color fallback) {
  if (!node.contains(field)) return fallback;
  // A value that is not a string and a string that does not parse both end up as an empty
  // optional, so one check covers them.
  const auto color =
      node[field].is_string() ? core::ParseColor(node[field].get<std::string>()) : std::nullopt;
  if (!color) throw BadEntry(std::string(field) + " is not a colour");
  return *color;
}

// Names are matched exactly, so "Box" is refused while "box" is found.
Shape ShapeNamed(const std::string& name) {
  static const std::map<std::string, Shape, std::less<>> kShapes{{"box", Shape::Box},
                                                                 {"quad", Shape::Quad},
                                                                 {"disc", Shape::Disc},
                                                                 {"cylinder", Shape::Cylinder},
                                                                 {"sphere", Shape::Sphere}};
  const auto found = kShapes.find(name);
  if (found == kShapes.end()) throw BadEntry("unknown shape \"" + name + "\"");
  return found->second;
}

std::string Text(const json& node, const char* field) {
  if (!node.contains(field)) return {};
  if (!node[field].is_string()) throw BadEntry(std::string(field) + " is not a text");
  return node[field].get<std::string>();
}

// Starts from the defaults of WardPart and overwrites the fields the entry holds. The first fault
// throws BadEntry, so a half-read part never reaches a list.
WardPart ReadPart(const json& node) {
  if (!node.is_object()) throw BadEntry("not an object");
  WardPart part;
  part.name = Text(node, "name");
  // A missing name and an empty one look the same here, as Text returns an empty string for both.
  if (part.name.empty()) throw BadEntry("no name");
  part.parent = Text(node, "parent");
  part.templateName = Text(node, "template");
  // Asked for first because a missing shape is legal and stays Shape::None, whereas ShapeNamed
  // would throw on an empty name.
  if (node.contains("shape")) part.shape = ShapeNamed(Text(node, "shape"));
  part.size = Vector(node, "size", part.size);
  part.position = Vector(node, "position", part.position);
  part.rotation = Vector(node, "rotation", part.rotation);
  part.scale = Vector(node, "scale", part.scale);
  part.color = ColorField(node, "color", part.color);
  part.emission = ColorField(node, "emission", part.emission);
  part.picture = Text(node, "picture");
  // Checked while reading, so that the log can name the entry; otherwise BuildPart would quietly
  // get no picture.
  if (!part.picture.empty() && !WardPicture(part.picture))
    throw BadEntry("unknown picture \"" + part.picture + "\"");
  if (node.contains("lit")) {
    if (!node["lit"].is_boolean()) throw BadEntry("lit is not true or false");
    part.lit = node["lit"].get<bool>();
  }
  return part;
}

// Reads each entry of a list; what[index] names a broken one in the log.
template <class Read>
void ReadEach(const json& list, const std::string& what, const core::Log& log, Read read) {
  if (!list.is_array()) {
    log.Line(what + " is not a list; skipped");
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    try {
      // Only BadEntry is caught, and the loop then goes on. The third prop without a name is
      // logged as "ward.json: props[2] skipped: no name".
      read(list[i]);
    } catch (const BadEntry& error) {
      log.Line(what + "[" + std::to_string(i) + "] skipped: " + error.what());
    }
  }
}

}  // namespace

const std::vector<glm::vec3>& WardFile::Places(std::string_view name) const {
  // Static, so that the reference returned for an unknown name stays valid. A reference to a found
  // list lives only as long as the WardFile.
  static const std::vector<glm::vec3> kNone;
  const auto found = places.find(name);
  return found == places.end() ? kNone : found->second;
}

WardFile WardFile::Parse(std::string_view text, std::string_view origin, const core::Log& log) {
  WardFile ward;
  // With exceptions turned off, broken JSON gives a discarded value that is not an object, so the
  // check below handles it together with valid JSON of another kind, such as a list.
  const json document = json::parse(text, nullptr, false);
  const std::string prefix(origin);
  if (!document.is_object()) {
    log.Line(prefix + ": not a JSON object; the ward is empty");
    return ward;
  }
  // Kept in a named variable because items() only refers to the object; called on the temporary
  // from value(), it would be left dangling in the loop.
  const json templates = document.value("templates", json::object());
  for (const auto& [name, parts] : templates.items()) {
    // The list is created before its parts are read, so a template whose parts are all broken
    // still exists, and props may name it.
    auto& list = ward.templates[name];
    ReadEach(parts, prefix + ": templates." + name, log, [&](const json& node) {
      WardPart part = ReadPart(node);
      // BuildWard expands a single level, so a nested template would lose its children.
      if (!part.templateName.empty()) throw BadEntry("a template's part cannot be a template");
      list.push_back(std::move(part));
    });
  }
  // Runs after the templates, because each prop's template name is looked up among them.
  ReadEach(document.value("props", json::array()), prefix + ": props", log, [&](const json& node) {
    WardPart part = ReadPart(node);
    if (!part.templateName.empty() && !ward.templates.contains(part.templateName))
      throw BadEntry("unknown template \"" + part.templateName + "\"");
    ward.props.push_back(std::move(part));
  });
  const json places = document.value("places", json::object());
  for (const auto& [name, points] : places.items()) {
    auto& list = ward.places[name];
    ReadEach(points, prefix + ": places." + name, log,
             [&](const json& node) { list.push_back(VectorOf(node, "the place")); });
  }
  return ward;
}

WardFile WardFile::Load(const std::filesystem::path& file, const core::Log& log) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log.Line(file.filename().string() + ": cannot be read; the ward is empty");
    return {};
  }
  std::ostringstream text;
  // The whole file is taken in at once. An empty one yields no JSON object, so Parse logs it and
  // returns an empty ward.
  text << in.rdbuf();
  return Parse(text.str(), file.filename().string(), log);
}

}  // namespace ww::ward
