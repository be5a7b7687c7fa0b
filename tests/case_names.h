// Names of the cases of a parameterised test in test lists: the case's number and what it prints
// as (its PrintTo), in the letters, digits and underscores that test names may hold.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace ww {

struct CaseName {
  static constexpr std::size_t kLongest = 60;

  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    std::string name = std::to_string(info.index);
    for (const char c : ::testing::PrintToString(info.param)) {
      if (c == '-') {
        name += name.back() == '_' ? "minus" : "_minus";
      } else if (std::isalnum(static_cast<unsigned char>(c))) {
        name += c;
      } else if (name.back() != '_') {
        name += '_';
      }
      if (name.size() >= kLongest) break;
    }
    while (name.back() == '_') name.pop_back();
    return name;
  }
};

}  // namespace ww
