// Puts the ward of a scene file into a world: a node per prop, with its generated mesh and
// material, hung under its parent; a template prop gets a child per part.
#pragma once

#include "platform/core/log.h"
#include "platform/world/world.h"
#include "ward/ward_file.h"

namespace ww::ward {

// A prop whose parent is not in the world (a later or a skipped entry) is logged and skipped.
void BuildWard(world::World& world, const WardFile& ward, const core::Log& log);

// The node of one part, under parent.
world::Node& BuildPart(world::Node& parent, const WardPart& part);

}  // namespace ww::ward
