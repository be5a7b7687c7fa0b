// Named fields of objects and widgets, read by the scenario runner's expect and print.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace ww::core {

class Reflectable;

// A field's value: null, bool, integer, number, text, list, a link to another record, or a record
// made for the value alone (a computed position) that the value keeps alive.
struct Value {
  using List = std::vector<Value>;
  std::variant<std::monostate, bool, std::int64_t, double, std::string, List, const Reflectable*,
               std::shared_ptr<const Reflectable>>
      data;

  bool IsNull() const { return std::holds_alternative<std::monostate>(data); }
  const Reflectable* Record() const;
  const List* AsList() const { return std::get_if<List>(&data); }
};

class Fields;

// A class lists its named fields once in Reflect; nothing else is needed to expect or print them.
class Reflectable {
 public:
  virtual ~Reflectable() = default;
  virtual void Reflect(Fields& fields) const = 0;
  // How a link to this record prints where the record itself is not expanded.
  virtual std::string ReflectName() const { return {}; }
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
Value ToValue(const T& value);

template <class T>
Value ListValue(const T& items) {
  Value::List list;
  list.reserve(items.size());
  for (const auto& item : items) list.push_back(ToValue(item));
  return Value{std::move(list)};
}

// Converts a field to a Value. A type of another folder joins in with a free function
// ReflectValue(const T&) returning Value, found by argument-dependent lookup.
template <class T>
Value ToValue(const T& value) {
  if constexpr (requires { ReflectValue(value); }) {
    return ReflectValue(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return Value{value};
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    return Value{static_cast<std::int64_t>(value)};
  } else if constexpr (std::is_floating_point_v<T>) {
    return Value{static_cast<double>(value)};
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return Value{std::string(std::string_view(value))};
  } else if constexpr (std::is_pointer_v<T>) {
    if (value == nullptr) return Value{};
    return ToValue(*value);
  } else if constexpr (IsVector<T>::value) {
    return ListValue(value);
  } else if constexpr (std::is_base_of_v<Reflectable, T>) {
    return Value{static_cast<const Reflectable*>(&value)};
  } else {
    static_assert(sizeof(T) == 0, "no Value conversion for this field type");
  }
}

class Fields {
 public:
  template <class T>
  Fields& Add(std::string_view name, const T& value) {
    entries_.emplace_back(std::string(name), ToValue(value));
    return *this;
  }
  Fields& AddValue(std::string_view name, Value value) {
    entries_.emplace_back(std::string(name), std::move(value));
    return *this;
  }
  std::optional<Value> Get(std::string_view name) const;
  const std::vector<std::pair<std::string, Value>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, Value>> entries_;
};

Fields FieldsOf(const Reflectable& record);

// A record of fields made on the spot, for a value that no object keeps (a world position, the
// point a camera projects to); it prints with name where it is not expanded.
class Snapshot : public Reflectable {
 public:
  Snapshot(Fields fields, std::string name) : fields_(std::move(fields)), name_(std::move(name)) {}
  void Reflect(Fields& fields) const override;
  std::string ReflectName() const override { return name_; }

 private:
  Fields fields_;
  std::string name_;
};

inline Value MadeRecord(Fields fields, std::string name) {
  return Value{std::make_shared<const Snapshot>(std::move(fields), std::move(name))};
}

// JSON text of a value; records expand their fields, and links inside them print by name.
std::string ToJson(const Value& value);

}  // namespace ww::core
