// Field lookup and the JSON form of reflected values.
#include "platform/core/reflect.h"

#include <nlohmann/json.hpp>

namespace ww::core {
namespace {

// Turns reflected values into JSON with two functions that call each other: Json picks the form
// from the type held, and RecordJson expands a record by collecting its fields through FieldsOf.
// The depth they pass along limits how far links are followed.
nlohmann::json Json(const Value& value, int depth);

nlohmann::json RecordJson(const Reflectable& record, int depth) {
  // The outer record (depth 0) and records in its fields (depth 1) expand; from depth 2 only the
  // name prints, which also ends cycles of links.
  if (depth > 1) {
    const std::string name = record.ReflectName();
    return name.empty() ? nlohmann::json("<record>") : nlohmann::json(name);
  }
  nlohmann::json object = nlohmann::json::object();
  const Fields fields = FieldsOf(record);
  // When a name was added twice the later value wins here, whereas Fields::Get returns the earlier
  // one.
  for (const auto& [name, field] : fields.entries()) object[name] = Json(field, depth + 1);
  return object;
}

nlohmann::json Json(const Value& value, int depth) {
  struct Visitor {
    int depth;
    nlohmann::json operator()(std::monostate) const { return nullptr; }
    nlohmann::json operator()(bool b) const { return b; }
    nlohmann::json operator()(std::int64_t i) const { return i; }
    nlohmann::json operator()(double d) const { return d; }
    nlohmann::json operator()(const std::string& s) const { return s; }
    nlohmann::json operator()(const Value::List& list) const {
      nlohmann::json array = nlohmann::json::array();
      // A list adds no depth, so its records expand as if they stood directly in the field.
      for (const auto& item : list) array.push_back(Json(item, depth));
      return array;
    }
    nlohmann::json operator()(const Reflectable* record) const { return RecordJson(*record, depth); }
    nlohmann::json operator()(const std::shared_ptr<const Reflectable>& record) const {
      return RecordJson(*record, depth);
    }
  };
  return std::visit(Visitor{depth}, value.data);
}

}  // namespace

const Reflectable* Value::Record() const {
  if (const auto* link = std::get_if<const Reflectable*>(&data)) return *link;
  // The pointer returned for a made record does not keep it alive; the Value must outlive its use.
  const auto* made = std::get_if<std::shared_ptr<const Reflectable>>(&data);
  return made ? made->get() : nullptr;
}

std::optional<Value> Fields::Get(std::string_view name) const {
  for (const auto& [key, value] : entries_) {
    if (key == name) return value;
  }
  return std::nullopt;
}

Fields FieldsOf(const Reflectable& record) {
  Fields fields;
  record.Reflect(fields);
  return fields;
}

void Snapshot::Reflect(Fields& fields) const {
  for (const auto& [name, value] : fields_.entries()) fields.AddValue(name, value);
}

std::string ToJson(const Value& value) {
  // Invalid UTF-8 in a string is replaced rather than making dump throw.
  return Json(value, 0).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace ww::core
