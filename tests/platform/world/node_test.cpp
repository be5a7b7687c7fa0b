// Nodes: world and local transforms through parents, active in the hierarchy, Find by name and
// path, and the fields scripts read.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/core/reflect.h"
#include "world_fixture.h"

namespace ww::world {
namespace {

// Checks how nodes combine their own state with that of their parents, and how they are looked up
// and shown to scripts. Each pose case builds a parent and child in the fixture's world, compares
// the child's world pose with the table, then writes that pose back and expects the original local
// values, so both directions of the transform are covered. The remaining tests build small trees
// under the root and query them directly, without stepping a frame.
struct ParentCase {
  const char* name;
  glm::vec3 parentPosition;
  glm::vec3 parentEuler;
  glm::vec3 parentScale;
  glm::vec3 localPosition;
  glm::vec3 localEuler;
  glm::vec3 position;  // expected in the world
  float heading;       // expected in the world
};

void PrintTo(const ParentCase& c, std::ostream* out) { *out << c.name; }

// WorldFixture is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ThroughParents : public WorldFixture, public testing::WithParamInterface<ParentCase> {};

TEST_P(ThroughParents, ChildPoseComposesWithTheParentsAndSetsBack) {
  const ParentCase& c = GetParam();
  Node& parent = Add("parent");
  parent.localPosition = c.parentPosition;
  parent.SetLocalEulerAngles(c.parentEuler);
  parent.localScale = c.parentScale;
  Node& child = parent.AddChild("child");
  child.localPosition = c.localPosition;
  child.SetLocalEulerAngles(c.localEuler);
  EXPECT_TRUE(Near(child.Position(), c.position));
  // Wrapping the difference lets 180 and −180 count as the same heading.
  EXPECT_NEAR(WrapDegrees(child.Heading() - c.heading), 0, 1e-3f);

  // Setting the world pose back gives the local pose written.
  const glm::vec3 local = child.localPosition;
  // Taken before the pose is written, and as a full rotation, since a heading alone would lose
  // pitch and roll.
  const glm::quat rotation = child.Rotation();
  child.SetPosition(c.position);
  child.SetRotation(rotation);
  EXPECT_TRUE(Near(child.localPosition, local));
  EXPECT_TRUE(Near(child.LocalEulerAngles(), c.localEuler, 1e-3f));
}

// In "turned" the parent's heading 90 carries the child's local z of 2 onto world x, giving 10 + 2
// = 12, and the headings add to 90 + 30 = 120. In "turned round" x and z change sign: 40 − 1 = 39
// and 52.9 − 1 = 51.9.
INSTANTIATE_TEST_SUITE_P(
    Poses, ThroughParents,
    testing::Values(
        ParentCase{"moved", {10, 0, 5}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {0, 0, 0}, {11, 2, 8}, 0},
        ParentCase{"turned", {10, 0, 5}, {0, 90, 0}, {1, 1, 1}, {0, 0, 2}, {0, 30, 0}, {12, 0, 5}, 120},
        ParentCase{"scaled", {0, 0, 0}, {0, 0, 0}, {2, 2, 2}, {1, 1, 1}, {0, -5, 0}, {2, 2, 2}, -5},
        ParentCase{"turned round",
                   {40, 40, 52.9f},
                   {0, 180, 0},
                   {1, 1, 1},
                   {1, 0, 1},
                   {0, 0, 0},
                   {39, 40, 51.9f},
                   180}),
    [](const auto& test) {
      // GoogleTest accepts letters, digits and underscores in a parameter's name, so the space in
      // "turned round" must go.
      std::string name = test.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

class Nodes : public WorldFixture {};

TEST_F(Nodes, ActiveInTheHierarchyNeedsEveryParentActive) {
  Node& ward = Add("ward");
  Node& bed = ward.AddChild("bed");
  EXPECT_TRUE(bed.ActiveInHierarchy());
  ward.SetActive(false);
  EXPECT_TRUE(bed.activeSelf);
  EXPECT_FALSE(bed.ActiveInHierarchy());
}

TEST_F(Nodes, FindTakesNamesAndPaths) {
  Node& ward = Add("ward");
  Node& bed0 = ward.AddChild("bed");
  Node& bed1 = ward.AddChild("bed");
  Node& sheet = bed1.AddChild("sheet");
  Node& head = Add("figure").AddChild("head");
  head.SetActive(false);
  struct Case {
    const char* path;
    Node* found;
  };
  // A shared name gives the first node, yet "bed/sheet" must go on to the second bed, as the first
  // has no sheet. Each step of a path names a direct child, so "ward/sheet" fails. An inactive
  // node, here head, is still found.
  for (const Case& c : {Case{"ward", &ward}, Case{"bed", &bed0}, Case{"bed/sheet", &sheet},
                        Case{"ward/bed/sheet", &sheet}, Case{"sheet", &sheet}, Case{"head", &head},
                        Case{"ward/sheet", nullptr}, Case{"nobody", nullptr}, Case{"", nullptr}}) {
    EXPECT_EQ(world->Find(c.path), c.found) << c.path;
  }
  EXPECT_EQ(ward.Find("bed/sheet"), &sheet);
  // A node's own Find starts at its direct children and does not search deeper for a bare name,
  // whereas the world's Find does.
  EXPECT_EQ(ward.Find("sheet"), nullptr);
}

TEST_F(Nodes, ScriptFieldsAreTidyAndTurnsStayIn180) {
  Node& camera = Add("camera");
  camera.localPosition = {40.4f, 40, 52.9f};
  camera.SetLocalEulerAngles({49, 180, 0});
  const core::Fields fields = core::FieldsOf(camera);
  // The stored float nearest 40.4 is shown without its stray digits, and whole numbers keep ".0"
  // in JSON, though not in the record's name below.
  EXPECT_EQ(core::ToJson(*fields.Get("position")), R"({"x":40.4,"y":40.0,"z":52.9})");
  EXPECT_EQ(core::ToJson(*fields.Get("rotation")), R"({"x":49.0,"y":180.0,"z":0.0})");
  EXPECT_TRUE(fields.Get("screen")->IsNull());  // no main camera
  EXPECT_EQ(core::ToJson(*fields.Get("active")), "true");
  EXPECT_EQ(fields.Get("position")->Record()->ReflectName(), "(40.4, 40, 52.9)");
}

}  // namespace
}  // namespace ww::world
