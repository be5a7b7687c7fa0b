// The walkable grid, carving, and A* with the path pulled tight.
#include "platform/world/nav_grid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <glm/geometric.hpp>
#include <queue>
#include <tuple>

namespace ww::world {
namespace {

// Lays areas and carved obstacles onto a grid of cells and finds walking paths over it. AddArea
// and Carve each rebuild the raster; FindPath then snaps the start to walkable ground, runs Search
// over the cells, and has Pull reduce the cell chain to its corners. Search, Clear and
// NearestWalkable all read the same walkable array, whose indices run row by row from an origin
// that moves with the areas, so an index does not outlive a rebuild.
constexpr int kStraight = 10;
// 14 to 10 approximates the square root of 2 in whole numbers.
constexpr int kDiagonal = 14;

// The octile distance in cells, in the costs of a step.
int Estimate(int dx, int dz) {
  dx = std::abs(dx);
  dz = std::abs(dz);
  // For 5 by 3 cells: 50 + 12 = 62, the same as three diagonal steps (42) and two straight ones
  // (20). Blocked cells can only add to that, so the estimate does not exceed the real cost.
  return kStraight * std::max(dx, dz) + (kDiagonal - kStraight) * std::min(dx, dz);
}

}  // namespace

bool Footprint::Contains(glm::vec2 point, float margin) const {
  const glm::vec2 offset = point - centre;
  if (circle) return glm::dot(offset, offset) <= (radius + margin) * (radius + margin);
  // The axis turned a quarter; the projections on both are distances provided axis has unit
  // length.
  const glm::vec2 across(-axis.y, axis.x);
  return std::abs(glm::dot(offset, axis)) <= halfSize.x + margin &&
         std::abs(glm::dot(offset, across)) <= halfSize.y + margin;
}

glm::vec2 Footprint::PushOut(glm::vec2 point, float margin) const {
  if (!Contains(point, margin)) return point;
  const glm::vec2 offset = point - centre;
  if (circle) {
    const float length = glm::length(offset);
    // At the exact centre no way out is nearer than another, so +x is taken rather than dividing
    // by zero.
    const glm::vec2 out = length > 0 ? offset / length : glm::vec2(1, 0);
    return centre + out * (radius + margin);
  }
  const glm::vec2 across(-axis.y, axis.x);
  glm::vec2 local(glm::dot(offset, axis), glm::dot(offset, across));
  const glm::vec2 reach = halfSize + glm::vec2(margin);
  // Out by the nearer side.
  if (reach.x - std::abs(local.x) < reach.y - std::abs(local.y)) {
    // With reach (2.5, 1.5) and local (2, 0), x is 0.5 from its side and y 1.5, so x moves to 2.5;
    // copysign keeps the side.
    local.x = std::copysign(reach.x, local.x);
  } else {
    local.y = std::copysign(reach.y, local.y);
  }
  return centre + axis * local.x + across * local.y;
}

float NavPath::Length() const {
  float length = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
  return length;
}

NavGrid::NavGrid(float cellSize, float agentRadius) : cellSize_(cellSize), agentRadius_(agentRadius) {}

void NavGrid::AddArea(glm::vec2 min, glm::vec2 max) {
  areas_.push_back({glm::min(min, max), glm::max(min, max)});
  Raster();
}

void NavGrid::Carve(const std::vector<Footprint>& obstacles) {
  // Replaces the earlier obstacles, so the caller passes the full set.
  carved_ = obstacles;
  Raster();
}

void NavGrid::Raster() {
  if (areas_.empty()) return;
  glm::vec2 min = areas_.front().min;
  glm::vec2 max = areas_.front().max;
  for (const Area& area : areas_) {
    min = glm::min(min, area.min);
    max = glm::max(max, area.max);
  }
  origin_ = min;
  // Rounded up so a partial cell is covered: 10.2 wide at 0.5 gives 21. At least 1 keeps a flat
  // area from making an empty grid.
  width_ = std::max(1, static_cast<int>(std::ceil((max.x - min.x) / cellSize_)));
  depth_ = std::max(1, static_cast<int>(std::ceil((max.y - min.y) / cellSize_)));
  walkable_.assign(static_cast<std::size_t>(width_) * depth_, 0);
  for (int index = 0; index < width_ * depth_; ++index) {
    const glm::vec2 centre = Centre(index);
    const bool inArea = std::any_of(areas_.begin(), areas_.end(), [&](const Area& area) {
      return centre.x >= area.min.x && centre.x <= area.max.x && centre.y >= area.min.y &&
             centre.y <= area.max.y;
    });
    const bool blocked = std::any_of(carved_.begin(), carved_.end(), [&](const Footprint& obstacle) {
      // Widening by the agent's radius lets the search treat the agent as a point.
      return obstacle.Contains(centre, agentRadius_);
    });
    walkable_[static_cast<std::size_t>(index)] = inArea && !blocked;
  }
}

NavGrid::Cell NavGrid::CellOf(glm::vec2 point) const {
  const glm::vec2 cell = glm::floor((point - origin_) / cellSize_);
  // Clamped because converting a float beyond int's range is undefined; a far-off point still gets
  // a cell to aim for.
  return {static_cast<int>(std::clamp(cell.x, -1e6f, 1e6f)),
          static_cast<int>(std::clamp(cell.y, -1e6f, 1e6f))};
}

std::optional<int> NavGrid::IndexOf(glm::vec2 point) const {
  const Cell cell = CellOf(point);
  if (cell.x < 0 || cell.z < 0 || cell.x >= width_ || cell.z >= depth_) return std::nullopt;
  return cell.z * width_ + cell.x;
}

glm::vec2 NavGrid::Centre(int index) const {
  // With width 10, index 23 is x 3, z 2, so its centre lies 3.5 and 2.5 cells from the origin.
  return origin_ + (glm::vec2(index % width_, index / width_) + 0.5f) * cellSize_;
}

bool NavGrid::Open(int x, int z) const {
  return x >= 0 && z >= 0 && x < width_ && z < depth_ && walkable_[static_cast<std::size_t>(z * width_ + x)];
}

bool NavGrid::Walkable(glm::vec2 point) const {
  const auto index = IndexOf(point);
  return index && walkable_[static_cast<std::size_t>(*index)];
}

std::optional<glm::vec2> NavGrid::NearestWalkable(glm::vec2 point) const {
  // The point itself comes back, not its cell's centre; FindPath compares against it to see
  // whether the start moved.
  if (Walkable(point)) return point;
  std::optional<glm::vec2> nearest;
  float best = 0;
  for (int index = 0; index < static_cast<int>(walkable_.size()); ++index) {
    if (!walkable_[static_cast<std::size_t>(index)]) continue;
    const glm::vec2 centre = Centre(index);
    const float distance = glm::dot(centre - point, centre - point);
    if (!nearest || distance < best) {
      nearest = centre;
      best = distance;
    }
  }
  return nearest;
}

bool NavGrid::Clear(glm::vec2 from, glm::vec2 to) const {
  const float length = glm::distance(from, to);
  const int steps = static_cast<int>(std::ceil(length / (cellSize_ / 4)));
  for (int i = 0; i <= steps; ++i) {
    // With zero steps the fraction would be 0 divided by 0.
    if (!Walkable(steps == 0 ? to : glm::mix(from, to, static_cast<float>(i) / steps))) return false;
  }
  return true;
}

template <class Visit>
void NavGrid::ForEachStep(int index, Visit&& visit) const {
  const int x = index % width_;
  const int z = index / width_;
  for (int dz = -1; dz <= 1; ++dz) {
    for (int dx = -1; dx <= 1; ++dx) {
      if ((dx == 0 && dz == 0) || !Open(x + dx, z + dz)) continue;
      const bool diagonal = dx != 0 && dz != 0;
      // No cutting past a blocked corner.
      if (diagonal && (!Open(x + dx, z) || !Open(x, z + dz))) continue;
      visit((z + dz) * width_ + x + dx, diagonal ? kDiagonal : kStraight);
    }
  }
}

// A* over the open cells with whole-number costs, so no rounding can make two runs differ; ties go
// to the lower estimate, then the lower cell index. When the goal cannot be reached the search
// ends at the reached cell whose centre is nearest to it (then the cheaper, then the lower index).
NavGrid::Reach NavGrid::Search(int start, glm::vec2 to) const {
  const Cell goal = CellOf(to);
  using Entry = std::tuple<int, int, int>;  // cost so far plus estimate, estimate, cell
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  std::vector<int> cost(walkable_.size(), INT_MAX);
  std::vector<int> came(walkable_.size(), -1);
  auto estimate = [&](int index) { return Estimate(goal.x - index % width_, goal.z - index / width_); };
  cost[static_cast<std::size_t>(start)] = 0;
  open.emplace(estimate(start), estimate(start), start);
  auto away = [&](int index) { return glm::distance(Centre(index), to); };
  int best = start;
  while (!open.empty()) {
    const auto [total, left, index] = open.top();
    open.pop();
    const int so = cost[static_cast<std::size_t>(index)];
    if (total - left != so) continue;  // a cheaper way here was found after this entry
    // An estimate of 0 means the goal cell; as estimates do not exceed the real cost, its first
    // valid entry is the cheapest.
    if (left == 0) {
      best = index;
      break;
    }
    if (std::tuple(away(index), so, index) <
        std::tuple(away(best), cost[static_cast<std::size_t>(best)], best))
      best = index;
    ForEachStep(index, [&](int next, int length) {
      const int step = so + length;
      if (step >= cost[static_cast<std::size_t>(next)]) return;
      cost[static_cast<std::size_t>(next)] = step;
      came[static_cast<std::size_t>(next)] = index;
      open.emplace(step + estimate(next), estimate(next), next);
    });
  }
  Reach reach;
  // The start keeps −1 in came, since no step costs less than its 0, and that ends the walk back.
  for (int at = best; at >= 0; at = came[static_cast<std::size_t>(at)]) reach.cells.push_back(at);
  std::reverse(reach.cells.begin(), reach.cells.end());
  reach.reachedGoal = IndexOf(to) == best;
  return reach;
}

// From the first point, each corner is the last cell centre still in straight sight of the
// corner before.
std::vector<glm::vec2> NavGrid::Pull(const std::vector<int>& cells, glm::vec2 from, glm::vec2 to) const {
  std::vector<glm::vec2> points{from};
  // The first and last cells are left out: the real end points replace their centres.
  for (std::size_t i = 1; i + 1 < cells.size(); ++i) points.push_back(Centre(cells[i]));
  points.push_back(to);
  std::vector<glm::vec2> corners{from};
  std::size_t anchor = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    // Neighbouring points are accepted untested, so the anchor moves forward at each new corner.
    if (i - 1 > anchor && !Clear(points[anchor], points[i])) {
      anchor = i - 1;
      corners.push_back(points[anchor]);
    }
  }
  corners.push_back(to);
  return corners;
}

NavPath NavGrid::FindPath(glm::vec2 from, glm::vec2 to) const {
  NavPath path;
  const auto start = NearestWalkable(from);
  if (!start) return path;
  // NearestWalkable returned a point inside the grid, so the index exists.
  const int startCell = *IndexOf(*start);
  const Reach reach = Search(startCell, to);
  const bool exact = reach.reachedGoal && Walkable(to);
  glm::vec2 end = to;
  if (!exact) {
    // The point of the nearest reached cell closest to the destination.
    const glm::vec2 centre = Centre(reach.cells.back());
    // 0.49 rather than 0.5 keeps the end off the cell's edge, where it could count as the
    // neighbour's.
    end = glm::clamp(to, centre - cellSize_ * 0.49f, centre + cellSize_ * 0.49f);
  }
  path.corners = Pull(reach.cells, *start, end);
  // An agent off walkable ground first walks to the nearest walkable cell; corner 0 is then still
  // its own position, which NavAgent's start at corner 1 relies on.
  if (*start != from) path.corners.insert(path.corners.begin(), from);
  path.status = exact ? NavPath::Status::Complete : NavPath::Status::Partial;
  return path;
}

}  // namespace ww::world
