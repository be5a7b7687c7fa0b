// One frame of navigation.
#include "platform/world/navigation.h"

namespace ww::world {

// Carving comes before the agents step, so Repath and the walk after it see the new grid;
// footprints equal to carved_, in the same order, skip both carving and repathing.
void Navigation::Step(float seconds, float floorHeight) {
  std::vector<Footprint> carved;
  std::vector<Footprint> solid;
  for (const NavObstacle* obstacle : obstacles_) {
    if (obstacle->ActiveAndEnabled()) (obstacle->carve ? carved : solid).push_back(obstacle->Place());
  }
  if (carved != carved_) {
    carved_ = std::move(carved);
    grid.Carve(carved_);
    for (NavAgent* agent : agents_) agent->Repath();
  }
  for (NavAgent* agent : agents_) agent->Step(grid, seconds, floorHeight, solid);
}

}  // namespace ww::world
