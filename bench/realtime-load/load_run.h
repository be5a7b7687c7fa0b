// Runs a load plan: the rooms spread over event-loop threads, set up, driven through warm-up and
// the measured window, drained, then checked.
#pragma once

#include <optional>
#include <string>

#include "load_plan.h"

namespace ww::bench {

// Nullopt with the reason in error when the rooms could not be set up.
std::optional<LoadReport> RunLoad(const LoadPlan& plan, std::string& error);

}  // namespace ww::bench
