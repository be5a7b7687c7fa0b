// Percent-encoding of names put into URL paths.
#include "platform/services/url.h"

#include <gtest/gtest.h>

#include <vector>

namespace ww::services {
namespace {

// Checks the path encoder over a table of names and their expected forms: each UTF-8 byte outside
// the kept set becomes its own triplet, so á, stored as C3 A1, comes out as %C3%A1.
TEST(PercentEncodePath, KeepsUnreservedCharactersAndSlashesAndEncodesTheRestAsUtf8) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  for (const Case& c : std::vector<Case>{
           {"GameFiles/Wordlists/Czech.txt", "GameFiles/Wordlists/Czech.txt"},
           {"Hungarian - Gyerekbarát egyszerű szótár",
            "Hungarian%20-%20Gyerekbar%C3%A1t%20egyszer%C5%B1%20sz%C3%B3t%C3%A1r"},
           {"a (b)+c?d#e%f&g", "a%20%28b%29%2Bc%3Fd%23e%25f%26g"},
           {"~._-", "~._-"},
           {"", ""},
       }) {
    // Streaming the input names the failing row, since EXPECT_EQ lets the loop go on.
    EXPECT_EQ(PercentEncodePath(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace ww::services
