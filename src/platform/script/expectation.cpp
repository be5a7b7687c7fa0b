// Typed comparison of reflected values with script words.
#include "platform/script/expectation.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace ww::script {
namespace {

// Judges one field value against one word of a script. ParseOp looks the operator up in this
// table, and Compare picks the rule by the type the value holds, handing numbers to CompareNumber
// and lists to CompareList, which calls Compare again for its items. A comparison that does not
// suit the type comes back as not holding, with a problem text; one that is merely untrue leaves
// the problem empty.
constexpr std::array<std::pair<std::string_view, Op>, 7> kOps{{
    {"==", Op::Equal},
    {"!=", Op::NotEqual},
    {"<", Op::Less},
    {"<=", Op::LessEqual},
    {">", Op::Greater},
    {">=", Op::GreaterEqual},
    {"contains", Op::Contains},
}};

std::optional<double> ParseNumber(const std::string& text) {
  double number = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, number);
  // The whole text must be the number: "12px" and an empty word are refused.
  if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return number;
}

template <class T>
bool Order(const T& a, Op op, const T& b) {
  switch (op) {
    case Op::Equal:
      return a == b;
    case Op::NotEqual:
      return !(a == b);
    case Op::Less:
      return a < b;
    case Op::LessEqual:
      return a <= b;
    case Op::Greater:
      return a > b;
    case Op::GreaterEqual:
      return a >= b;
    case Op::Contains:
      return false;
  }
  return false;
}

Verdict CompareNumber(double actual, Op op, const Word& expected) {
  auto number = ParseNumber(expected.text);
  if (!number) return {false, "the field is a number; " + expected.text + " is not"};
  if (op == Op::Contains) return {false, "contains needs a text or a list"};
  // Floats from game code carry rounding; compare them as the script writes them.
  const double tolerance = 1e-4 * std::max(1.0, std::abs(*number));
  if (op == Op::Equal) return {std::abs(actual - *number) <= tolerance, {}};
  if (op == Op::NotEqual) return {std::abs(actual - *number) > tolerance, {}};
  return {Order(actual, op, *number), {}};
}

Verdict CompareList(const core::Value::List& list, Op op, const Word& expected) {
  if (op != Op::Contains) return {false, "a list takes contains; compare its length or [i] otherwise"};
  for (const auto& item : list) {
    // Only holds is read, so an item of another type counts as no match and its problem text is
    // dropped.
    if (Compare(item, Op::Equal, expected).holds) return {true, {}};
  }
  return {false, {}};
}

}  // namespace

std::optional<Op> ParseOp(std::string_view text) {
  for (const auto& [name, op] : kOps) {
    if (name == text) return op;
  }
  return std::nullopt;
}

Verdict Compare(const core::Value& actual, Op op, const Word& expected) {
  if (const auto* flag = std::get_if<bool>(&actual.data)) {
    if (expected.text != "true" && expected.text != "false") return {false, "the field is true or false"};
    if (op != Op::Equal && op != Op::NotEqual) return {false, "true and false take == or !="};
    // With a false flag, the word "true" and !=, both sides are false, so the verdict holds.
    return {(*flag == (expected.text == "true")) == (op == Op::Equal), {}};
  }
  if (const auto* integer = std::get_if<std::int64_t>(&actual.data)) {
    return CompareNumber(static_cast<double>(*integer), op, expected);
  }
  if (const auto* number = std::get_if<double>(&actual.data)) return CompareNumber(*number, op, expected);
  if (const auto* text = std::get_if<std::string>(&actual.data)) {
    if (op == Op::Contains) return {text->find(expected.text) != std::string::npos, {}};
    // Texts are ordered character by character, not as numbers: "10" < "9" holds.
    return {Order(*text, op, expected.text), {}};
  }
  if (const auto* list = actual.AsList()) return CompareList(*list, op, expected);
  if (actual.IsNull()) {
    if (op != Op::Equal && op != Op::NotEqual) return {false, "the field is null"};
    // Only a bare null means null; a quoted "null" is a text, so == fails and != holds.
    return {(expected.text == "null" && !expected.quoted) == (op == Op::Equal), {}};
  }
  // A record compares by the name it prints with (a linked seat, a marked player).
  const core::Reflectable* record = actual.Record();
  // The record is used unchecked, so a new kind of value needs its own branch above this one.
  return Compare(core::Value{record->ReflectName()}, op, expected);
}

}  // namespace ww::script
