// The table's part of the scenario language, added to a runner by the programs that run scripts:
// the pointer commands drop, move and unseat on the current scene's table; tap, press and release
// on a seated player's token, or, where NAME is no seated player, on the shown widget of that name;
// and the root player:NAME of expect and print.
#pragma once

#include "platform/script/scenario_runner.h"

namespace ww::table {

void AddTableCommands(script::ScenarioRunner& runner);

}  // namespace ww::table
