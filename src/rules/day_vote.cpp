// The votes an accusation needs.
#include "rules/day_vote.h"

namespace ww::rules {

int VotesNeeded(int livingPlayers) { return livingPlayers / 2 + 1; }

}  // namespace ww::rules
