// Records of tidied coordinates for scripts.
#include "platform/world/reflect_values.h"

#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "platform/world/rotation.h"

namespace ww::world {
namespace {

// Numbers are rounded by Tidy before Record sees them, so a record's fields and its printed name
// show the same digits; angles are also wrapped, before and after rounding. Text writes the
// shortest decimal that reads back as the same double, which fits the buffer.
std::string Text(double value) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string("nan");
}

using Entry = std::pair<const char*, double>;

core::Value Record(std::span<const Entry> entries) {
  core::Fields fields;
  std::string name = "(";
  for (const auto& [key, value] : entries) {
    fields.Add(key, value);
    name += (name.size() > 1 ? ", " : "") + Text(value);
  }
  return core::MadeRecord(std::move(fields), name + ")");
}

double TidyAngle(float degrees) {
  // Rounding can land on the excluded end: −179.99998 becomes −180 at six digits and is then
  // returned as 180.
  const double tidied = Tidy(WrapDegrees(degrees));
  return tidied <= -180 ? tidied + 360 : tidied;
}

}  // namespace

double Tidy(float value) {
  if (!std::isfinite(value)) return value;
  char buffer[32];
  // The float 52.9 widened directly would be 52.9000015…; written as "52.9" and parsed again, it
  // becomes the double nearest to 52.9. Infinities and NaN have already returned unchanged.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  double tidied = value;
  if (error == std::errc()) std::from_chars(buffer, end, tidied);
  // −0 would print as -0.0.
  return tidied == 0 ? 0.0 : tidied;
}

core::Value NumberRecord(std::initializer_list<std::pair<const char*, float>> entries) {
  std::vector<Entry> tidied;
  for (const auto& [key, value] : entries) tidied.emplace_back(key, Tidy(value));
  return Record(tidied);
}

core::Value VectorValue(glm::vec3 vector) {
  return NumberRecord({{"x", vector.x}, {"y", vector.y}, {"z", vector.z}});
}

core::Value AnglesValue(glm::vec3 degrees) {
  const std::array<Entry, 3> angles{
      {{"x", TidyAngle(degrees.x)}, {"y", TidyAngle(degrees.y)}, {"z", TidyAngle(degrees.z)}}};
  return Record(angles);
}

core::Value PointValue(glm::vec2 point) { return NumberRecord({{"x", point.x}, {"y", point.y}}); }

}  // namespace ww::world
