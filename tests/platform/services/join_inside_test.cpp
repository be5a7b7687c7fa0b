// JoinInside: outside text resolves under its folder or is refused, never anywhere else.
#include "platform/services/join_inside.h"

#include <gtest/gtest.h>

#include <string>

namespace ww::services {
namespace {

// Joins texts to one fixed root and checks either the exact path that results or that there is
// none. Both tests walk a table and name the failing text, and no folder is created for them.
const std::filesystem::path kRoot = "/data/root";

struct Inside {
  std::string relative;
  std::string expected;
};

TEST(JoinInside, PathsThatStayInsideResolveUnderTheRoot) {
  // Leading slashes must not make the text absolute, since std::filesystem's own / operator would
  // then drop the root. "Online/" has to lose its trailing slash, because paths are compared part
  // by part.
  const Inside cases[] = {
      {"Languages/english.xml", "/data/root/Languages/english.xml"},
      {"/Languages/english.xml", "/data/root/Languages/english.xml"},
      {"//Languages//english.xml", "/data/root/Languages/english.xml"},
      {"./a/./b.txt", "/data/root/a/b.txt"},
      {"a/b/../c.txt", "/data/root/a/c.txt"},
      {"a/..", "/data/root"},
      {"Online/", "/data/root/Online"},
      {"", "/data/root"},
      {"/", "/data/root"},
      {"...", "/data/root/..."},
      {"..name.txt", "/data/root/..name.txt"},
      {"Ana Maria.jpg", "/data/root/Ana Maria.jpg"},
  };
  for (const auto& [relative, expected] : cases) {
    const auto joined = JoinInside(kRoot, relative);
    ASSERT_TRUE(joined.has_value()) << relative;
    EXPECT_EQ(*joined, std::filesystem::path(expected)) << relative;
  }
}

TEST(JoinInside, PathsThatWouldLeaveTheRootAreRefused) {
  // "./../root/x" steps out and comes back by name, and is refused all the same. The last text
  // needs its length of 3 to keep the zero byte, where a C interface would cut the path short.
  const std::string cases[] = {
      "..",
      "../x",
      "/../x",
      "a/../../x",
      "a/./../b/../../x",
      "..//x",
      "./../root/x",
      "a/b/../../..",
      std::string("a\0b", 3),
  };
  for (const auto& relative : cases) EXPECT_FALSE(JoinInside(kRoot, relative).has_value()) << relative;
}

}  // namespace
}  // namespace ww::services
