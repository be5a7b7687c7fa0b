// Path-finding on the floor: round obstacles, to the nearest reachable point of an unreachable
// target, the same path every time; agents walking to their destination, stopping short by their
// stopping distance, turning, and held out of obstacles that are not carved.
#include <gtest/gtest.h>

#include <ostream>

#include "world_fixture.h"

namespace ww::world {
namespace {

// The ward's floor, x 22 … 71 and z −3 … 31.
NavGrid Floor() {
  NavGrid grid(0.5f, 0.5f);
  grid.AddArea({22, -3}, {71, 31});
  return grid;
}

// A wall across the floor at x 40 … 41, from z −3 up to z 25 (a way round above it).
Footprint Wall(float top = 25) {
  Footprint wall;
  // The wall's z range −3 … top becomes a centre and a half size: top 25 gives centre 11 and half
  // 14, top 40 gives centre 18.5 and half 21.5.
  wall.centre = {40.5f, (top - 3) / 2};
  wall.halfSize = {0.5f, (top + 3) / 2};
  return wall;
}

// Asks the grid about each leg between neighbouring corners, so the grid must already be carved. A
// leg blocked by the pillar counts as well, and a path of fewer than two corners has no legs and
// gives false.
bool CrossesWall(const NavPath& path, const NavGrid& grid) {
  for (std::size_t i = 1; i < path.corners.size(); ++i) {
    if (!grid.Clear(path.corners[i - 1], path.corners[i])) return true;
  }
  return false;
}

struct PathCase {
  const char* name;
  glm::vec2 from;
  glm::vec2 to;
  NavPath::Status status;
  glm::vec2 end;   // where the path ends
  float shortest;  // the least length it can have
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name when a test fails,
// in place of the struct's bytes.
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class Paths : public testing::TestWithParam<PathCase> {};

TEST_P(Paths, GoRoundObstaclesToTheNearestReachablePoint) {
  const PathCase& c = GetParam();
  NavGrid grid = Floor();
  Footprint pillar;
  pillar.circle = true;
  pillar.centre = {60, 10};
  pillar.radius = 1;
  grid.Carve({Wall(), pillar});
  const NavPath path = grid.FindPath(c.from, c.to);
  EXPECT_EQ(path.status, c.status);
  // Stops the test here when it fails, since front() and back() on an empty list are undefined.
  ASSERT_GE(path.corners.size(), 2u);
  EXPECT_EQ(path.corners.front(), c.from);
  EXPECT_NEAR(path.corners.back().x, c.end.x, 0.3f);
  EXPECT_NEAR(path.corners.back().y, c.end.y, 0.3f);
  EXPECT_GE(path.Length(), c.shortest - 1e-3f);
  // The slack allows for a path that follows the grid less than perfectly: "straight" may be up to
  // 14.142 × 1.1 + 0.5 ≈ 16.06 long.
  EXPECT_LT(path.Length(), c.shortest * 1.1f + 0.5f);
  EXPECT_FALSE(CrossesWall(path, grid));
  // The same query gives the same path.
  EXPECT_EQ(grid.FindPath(c.from, c.to).corners, path.corners);
}

// The lengths are lower bounds worked out by hand. Round the wall, an agent of radius 0.5 goes
// about 25.9 up to (39.5, 25.5), 2 across and 25.9 down, 53.8 in all, just above the 53.7 given.
// For the pillar the bound is the straight 10 through it, and the ceiling of 11.5 leaves room for
// the detour.
INSTANTIATE_TEST_SUITE_P(
    Floor, Paths,
    testing::Values(
        PathCase{"straight", {25, 0}, {35, 10}, NavPath::Status::Complete, {35, 10}, 14.142f},
        // Up past the wall's end (z 25 plus the agents' radius) and down again.
        PathCase{"round_the_wall", {35, 0}, {46, 0}, NavPath::Status::Complete, {46, 0}, 53.7f},
        PathCase{"round_the_pillar", {60, 5}, {60, 15}, NavPath::Status::Complete, {60, 15}, 10},
        // Into the wall: the nearest reachable point on this side.
        PathCase{"into_the_wall", {30, 10}, {40.5f, 10}, NavPath::Status::Partial, {39.5f, 10}, 9.4f},
        // Off the floor: its nearest edge.
        PathCase{"off_the_floor", {30, 10}, {30, 50}, NavPath::Status::Partial, {30, 31}, 20.75f}),
    [](const auto& test) { return std::string(test.param.name); });

// The wall reaches z 40, past the floor's edge at 31, so there is no gap to go round. The path
// must end on the near side and be reported as partial, not as missing.
TEST(Paths, AFloorWallToWallLeavesTheFarSideUnreachable) {
  NavGrid grid = Floor();
  grid.Carve({Wall(40)});
  const NavPath path = grid.FindPath({30, 10}, {60, 10});
  EXPECT_EQ(path.status, NavPath::Status::Partial);
  EXPECT_LT(path.corners.back().x, 40);
  EXPECT_FALSE(CrossesWall(path, grid));
}

TEST(Paths, AStartInsideAnObstacleStepsOutFirst) {
  NavGrid grid = Floor();
  grid.Carve({Wall()});
  const NavPath path = grid.FindPath({40.5f, 0}, {30, 0});
  EXPECT_EQ(path.status, NavPath::Status::Complete);
  // At least the start, the point where it leaves the wall, and the target.
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_EQ(path.corners[0], glm::vec2(40.5f, 0));
  EXPECT_TRUE(grid.Walkable(path.corners[1]));
  EXPECT_LT(path.corners[1].x, 39.5f);
  // The first leg begins inside the wall, so the check covers the way from the second corner on,
  // which CrossesWall could not leave out.
  EXPECT_TRUE(grid.Clear(path.corners[1], path.corners.back()));
}

// A grid without an area has no nearest point to fall back on, so the status is Invalid with no
// corners, where a merely blocked target gives Partial.
TEST(Paths, NothingWalkableGivesNoPath) {
  NavGrid grid;
  EXPECT_EQ(grid.FindPath({0, 0}, {1, 1}).status, NavPath::Status::Invalid);
  EXPECT_TRUE(grid.FindPath({0, 0}, {1, 1}).corners.empty());
}

TEST(Paths, CarvingFollowsTheObstaclesGiven) {
  NavGrid grid = Floor();
  EXPECT_TRUE(grid.Walkable({40.5f, 0}));
  grid.Carve({Wall()});
  EXPECT_FALSE(grid.Walkable({40.5f, 0}));
  EXPECT_FALSE(grid.Walkable({39.6f, 0}));  // within the agents' radius of it
  EXPECT_TRUE(grid.Walkable({39.4f, 0}));
  // Carve replaces the earlier obstacles instead of adding to them, so an empty list gives the
  // whole floor back.
  grid.Carve({});
  EXPECT_TRUE(grid.Walkable({40.5f, 0}));
}

class Agents : public WorldFixture {
 protected:
  // Runs after the base fixture has set world and after the members below are initialised, so
  // walker already exists here.
  Agents() {
    world->navigation().grid = Floor();
    walker.localPosition = {30, 0, 10};
  }

  // Must stay declared before agent, whose initialiser adds to this node; members are initialised
  // in order of declaration.
  Node& walker = Add("walker");
  NavAgent& agent = walker.Add<NavAgent>();
};

TEST_F(Agents, WalkToTheirDestinationAtTheirSpeedAndStop) {
  agent.speed = 3;
  agent.SetDestination({36, 0, 10});
  // SetDestination leaves the path to the next frame; until then the remaining distance is the
  // straight line, 36 − 30 = 6.
  EXPECT_TRUE(agent.pathPending());
  EXPECT_FLOAT_EQ(agent.remainingDistance(), 6);
  Frames(1);
  EXPECT_FALSE(agent.pathPending());
  EXPECT_TRUE(agent.hasPath());
  EXPECT_TRUE(Near(agent.velocity(), {3, 0, 0}, 1e-3f));
  // With the first frame this makes 60, one second at speed 3: x goes from 30 to 33.
  Frames(59);
  EXPECT_NEAR(walker.Position().x, 33, 1e-3f);
  EXPECT_NEAR(agent.remainingDistance(), 3, 1e-3f);
  // The remaining 3 take 60 frames; two more leave room to arrive and drop the path.
  Frames(62);
  EXPECT_TRUE(Near(walker.Position(), {36, 0, 10}));
  EXPECT_FALSE(agent.hasPath());
  EXPECT_FLOAT_EQ(agent.remainingDistance(), 0);
  EXPECT_TRUE(Near(agent.velocity(), {0, 0, 0}));
  EXPECT_NEAR(walker.Heading(), 90, 1e-3f);
}

// Halting 2 short of x 36 is not an arrival: the agent stands at 34 with no velocity but still has
// its path, unlike one that reaches the end.
TEST_F(Agents, StopTheirStoppingDistanceShortAndKeepThePath) {
  agent.stoppingDistance = 2;
  agent.SetDestination({36, 0, 10});
  Frames(180);
  EXPECT_NEAR(walker.Position().x, 34, 1e-3f);
  EXPECT_TRUE(agent.hasPath());
  EXPECT_NEAR(agent.remainingDistance(), 2, 1e-3f);
  EXPECT_TRUE(Near(agent.velocity(), {0, 0, 0}));
}

TEST_F(Agents, StandOnTheFloorAndTurnAtTheirAngularSpeed) {
  world->floorHeight = 0.58f;
  agent.angularSpeed = 60;
  agent.SetDestination({30, 0, 0});  // heading 180 from heading 0
  // 31 frames at 60 degrees a second turn about 31 degrees, and the tolerance of 1.5 covers a
  // frame more or less at the start. The target lies straight behind, so abs() accepts a turn
  // either way.
  Frames(31);
  EXPECT_NEAR(walker.Position().y, 0.58f, 1e-5f);
  EXPECT_NEAR(std::abs(walker.Heading()), 30, 1.5f);
}

TEST_F(Agents, GoAsNearAsTheyCanToAnUnreachableTarget) {
  agent.SetDestination({30, 0, 60});
  Frames(600);
  EXPECT_FALSE(agent.hasPath());
  EXPECT_NEAR(walker.Position().z, 31, 0.3f);
  EXPECT_TRUE(Near(agent.velocity(), {0, 0, 0}));
}

TEST_F(Agents, SwitchedOffTheyDropTheirPathAndStandStill) {
  agent.SetDestination({36, 0, 10});
  Frames(10);
  agent.enabled = false;
  // The component notices the switch when the world next steps, so one frame has to pass before
  // the checks.
  Frames(1);
  EXPECT_FALSE(agent.hasPath());
  EXPECT_TRUE(Near(agent.velocity(), {0, 0, 0}));
  const glm::vec3 stopped = walker.Position();
  Frames(10);
  EXPECT_EQ(walker.Position(), stopped);
}

TEST_F(Agents, FindAWayRoundAnObstacleCarvedAcrossTheirPath) {
  agent.SetDestination({46, 0, 10});
  Frames(10);
  Node& wall = Add("wall");
  wall.localPosition = {40.5f, 0, 11};
  auto& obstacle = wall.Add<NavObstacle>();
  // With the node at z 11 this covers x 40 … 41 and z −3 … 25, the same ground as Wall().
  obstacle.size = {1, 1, 28};
  Frames(1);
  EXPECT_TRUE(agent.hasPath());
  // The straight way is at most 16, so more than 20 shows that the agent planned again round the
  // wall without a new SetDestination. Once the obstacle is off, the distance drops back below 16.
  EXPECT_GT(agent.remainingDistance(), 20);
  obstacle.enabled = false;
  Frames(2);
  EXPECT_LT(agent.remainingDistance(), 16);
}

TEST_F(Agents, ObstaclesLieOnTheFloorAsTheirNodeIsTurnedAndScaled) {
  Node& bed = Add("bed");
  bed.localPosition = {50, 3, 10};
  bed.SetLocalEulerAngles({0, 90, 0});
  bed.localScale = {2, 2, 2};
  auto& obstacle = bed.Add<NavObstacle>();
  obstacle.size = {2, 1, 6};  // long along its own z, which heading 90 lays along world x
  // The scale of 2 makes the size 4 by 12, and the turn lays the 12 along x: the box covers x 44 …
  // 56 and z 8 … 12. The point at z 12.5 is 0.5 outside, so a margin of 0.6 takes it in. The
  // node's height of 3 plays no part.
  const Footprint box = obstacle.Place();
  EXPECT_TRUE(box.Contains({55.5f, 10}, 0));
  EXPECT_FALSE(box.Contains({50, 12.5f}, 0));
  EXPECT_TRUE(box.Contains({50, 12.5f}, 0.6f));
  obstacle.shape = NavObstacle::Shape::Circle;
  const Footprint round = obstacle.Place();
  EXPECT_TRUE(round.Contains({50.9f, 10}, 0));
  EXPECT_FALSE(round.Contains({51.1f, 10}, 0));
}

TEST_F(Agents, AreHeldAtTheEdgeOfAnObstacleThatIsNotCarved) {
  Node& crate = Add("crate");
  crate.localPosition = {33, 0, 10};
  auto& obstacle = crate.Add<NavObstacle>();
  obstacle.shape = NavObstacle::Shape::Circle;
  obstacle.radius = 1;
  obstacle.carve = false;
  agent.SetDestination({36, 0, 10});
  Frames(240);
  // The path runs straight through the crate because nothing was carved. The agent is stopped
  // where its own radius meets the circle, at 33 − 1 − 0.5 = 31.5, and keeps trying with its path
  // intact.
  EXPECT_LE(walker.Position().x, 33 - 1.5f + 1e-3f);
  EXPECT_TRUE(agent.hasPath());
}

}  // namespace
}  // namespace ww::world
