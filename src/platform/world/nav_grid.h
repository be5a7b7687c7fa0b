// Path-finding on the floor plane: walkable areas laid over a grid of square cells, obstacles
// carved out of it (widened by the agents' radius), and A* over the cells with the path pulled
// tight into corners. Everything is in x and z; the same query gives the same path on every run.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <vector>

namespace ww::world {

// Where an obstacle stands on the floor: a box turned about y, or a circle.
struct Footprint {
  glm::vec2 centre{0, 0};
  glm::vec2 axis{1, 0};  // the box's local x on the floor; its local z is axis turned a quarter
  glm::vec2 halfSize{0, 0};
  float radius = 0;
  bool circle = false;

  // Whether a point lies within the footprint grown by margin on every side.
  bool Contains(glm::vec2 point, float margin) const;
  // The nearest point outside the footprint grown by margin (the point itself when outside).
  glm::vec2 PushOut(glm::vec2 point, float margin) const;
  friend bool operator==(const Footprint&, const Footprint&) = default;
};

struct NavPath {
  enum class Status { Complete, Partial, Invalid };
  // From the start to the end point; the end is the destination when it can be reached, else the
  // reachable point nearest to it.
  std::vector<glm::vec2> corners;
  Status status = Status::Invalid;

  float Length() const;
};

class NavGrid {
 public:
  explicit NavGrid(float cellSize = 0.5f, float agentRadius = 0.5f);

  float cellSize() const { return cellSize_; }
  float agentRadius() const { return agentRadius_; }

  // Makes the cells of the rectangle walkable (areas add up).
  void AddArea(glm::vec2 min, glm::vec2 max);
  // The cells no agent may enter: those within an obstacle widened by the agents' radius.
  void Carve(const std::vector<Footprint>& obstacles);

  bool Walkable(glm::vec2 point) const;
  // The walkable cell centre nearest to the point (the point itself in a walkable cell); nullopt
  // when nothing is walkable.
  std::optional<glm::vec2> NearestWalkable(glm::vec2 point) const;
  // Whether the straight way between two points crosses only walkable cells.
  bool Clear(glm::vec2 from, glm::vec2 to) const;
  NavPath FindPath(glm::vec2 from, glm::vec2 to) const;

 private:
  struct Cell {
    int x = 0;
    int z = 0;
  };

  struct Area {
    glm::vec2 min;
    glm::vec2 max;
  };
  // The cells the search reached, from the start, and whether the last is the goal's.
  struct Reach {
    std::vector<int> cells;
    bool reachedGoal = false;
  };

  void Raster();
  Cell CellOf(glm::vec2 point) const;
  std::optional<int> IndexOf(glm::vec2 point) const;
  glm::vec2 Centre(int index) const;
  bool Open(int x, int z) const;
  // Calls visit(cell, cost) for each open cell one step (straight or diagonal) away.
  template <class Visit>
  void ForEachStep(int index, Visit&& visit) const;
  Reach Search(int start, glm::vec2 to) const;
  std::vector<glm::vec2> Pull(const std::vector<int>& cells, glm::vec2 from, glm::vec2 to) const;

  float cellSize_;
  float agentRadius_;
  std::vector<Area> areas_;
  std::vector<Footprint> carved_;
  glm::vec2 origin_{0, 0};
  int width_ = 0;
  int depth_ = 0;
  std::vector<std::uint8_t> walkable_;  // inside an area and outside every carved obstacle
};

}  // namespace ww::world
