// Compares a field's value with a script's VALUE, by the field's type.
#pragma once

#include <optional>
#include <string>

#include "platform/core/reflect.h"
#include "platform/script/script_parser.h"

namespace ww::script {

enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Contains };

std::optional<Op> ParseOp(std::string_view text);

struct Verdict {
  bool holds = false;
  std::string problem;  // set when the comparison itself makes no sense
};

Verdict Compare(const core::Value& actual, Op op, const Word& expected);

}  // namespace ww::script
