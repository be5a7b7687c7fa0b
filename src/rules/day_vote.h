// The day vote's rules: how many votes an accusation needs.
#pragma once

namespace ww::rules {

// Votes that shock the accused: more than half of the living players, the accused included.
int VotesNeeded(int livingPlayers);

}  // namespace ww::rules
