// The day vote's rules: the votes an accusation needs at every size of the living table.
#include "rules/day_vote.h"

#include <gtest/gtest.h>

namespace ww::rules {
namespace {

TEST(VotesNeeded, MoreThanHalfOfTheLivingTheAccusedIncluded) {
  struct Case {
    int living;
    int needed;
  };
  for (const auto& [living, needed] :
       {Case{2, 2}, Case{3, 2}, Case{4, 3}, Case{5, 3}, Case{6, 4}, Case{7, 4}, Case{8, 5}, Case{9, 5},
        Case{10, 6}, Case{11, 6}, Case{12, 7}, Case{13, 7}, Case{14, 8}, Case{15, 8}, Case{16, 9}}) {
    EXPECT_EQ(VotesNeeded(living), needed) << living << " living";
  }
}

}  // namespace
}  // namespace ww::rules
