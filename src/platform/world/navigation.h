// The floor's path-finding grid with the world's agents and obstacles: each frame it carves the
// obstacles that moved or switched (and then every walking agent looks for its way anew), finds
// the paths asked for, and walks the agents.
#pragma once

#include <vector>

#include "platform/world/nav_agent.h"
#include "platform/world/nav_grid.h"

namespace ww::world {

class Navigation {
 public:
  NavGrid grid;

  void Enlist(NavAgent& agent) { agents_.push_back(&agent); }
  void Enlist(NavObstacle& obstacle) { obstacles_.push_back(&obstacle); }
  const std::vector<NavAgent*>& agents() const { return agents_; }

  void Step(float seconds, float floorHeight);

 private:
  std::vector<NavAgent*> agents_;
  std::vector<NavObstacle*> obstacles_;
  std::vector<Footprint> carved_;
};

}  // namespace ww::world
