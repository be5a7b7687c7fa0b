// The ward's scene file: broken entries are logged and skipped, the rest load and build.
#include "ward/ward_file.h"

#include <gtest/gtest.h>

#include <string>

#include "../platform/world/world_fixture.h"
#include "ward/ward_builder.h"
#include "ward/ward_pictures.h"

namespace ww::ward {
namespace {

// The entry is raw JSON pasted into the props array, and logged is the reason expected after the
// common "skipped: " prefix. The name becomes part of the test's name.
struct BrokenCase {
  const char* name;
  const char* entry;
  const char* logged;
};

class WardFileBroken : public testing::TestWithParam<BrokenCase> {};

// Each broken prop sits between two good ones, which must both still load.
TEST_P(WardFileBroken, IsLoggedAndSkipped) {
  // The broken entry is second in the array, which is why the log line must say props[1]. The last
  // prop takes its shape from the bed template, so this also shows that templates still work after
  // a skipped entry.
  const std::string json = std::string(R"({"templates": {"bed": [{"name": "sheet", "shape": "box"}]},
    "props": [{"name": "first", "shape": "box"}, )") +
                           GetParam().entry + R"(, {"name": "last", "template": "bed"}]})";
  core::Log log;
  core::LogRecorder recorder(log);
  const WardFile ward = WardFile::Parse(json, "ward.json", log);
  ASSERT_EQ(ward.props.size(), 2u);
  EXPECT_EQ(ward.props[0].name, "first");
  EXPECT_EQ(ward.props[1].name, "last");
  // Exactly one line proves both that the good props log nothing and that a broken entry is
  // reported once.
  ASSERT_EQ(recorder.lines().size(), 1u);
  EXPECT_EQ(recorder.lines()[0], std::string("ward.json: props[1] skipped: ") + GetParam().logged);
}

// The lambda turns each case's name into a test name, so names must be unique and made of letters
// and digits. The case 17 is valid JSON of the wrong type, unlike the others, which are objects
// with one bad or missing field.
INSTANTIATE_TEST_SUITE_P(
    Entries, WardFileBroken,
    testing::Values(
        BrokenCase{"NoName", R"({"shape": "box"})", "no name"},
        BrokenCase{"UnknownShape", R"({"name": "x", "shape": "cone"})", "unknown shape \"cone\""},
        BrokenCase{"ShortVector", R"({"name": "x", "position": [1, 2]})", "position is not [x, y, z]"},
        BrokenCase{"TextInVector", R"({"name": "x", "size": [1, "a", 2]})",
                   "size holds a value that is not a number"},
        BrokenCase{"BadColour", R"({"name": "x", "color": "#12"})", "color is not a colour"},
        BrokenCase{"UnknownTemplate", R"({"name": "x", "template": "sofa"})", "unknown template \"sofa\""},
        BrokenCase{"UnknownPicture", R"({"name": "x", "picture": "poster"})", "unknown picture \"poster\""},
        BrokenCase{"NotAnObject", "17", "not an object"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The text breaks off inside the props array. Parse has to return normally with no props and log
// the reason, so a caller gets a usable, empty ward.
TEST(WardFile, UnreadableDocumentGivesAnEmptyWard) {
  core::Log log;
  core::LogRecorder recorder(log);
  const WardFile ward = WardFile::Parse("{\"props\": [", "ward.json", log);
  EXPECT_TRUE(ward.props.empty());
  EXPECT_TRUE(recorder.Contains("ward.json: not a JSON object; the ward is empty"));
}

class WardBuild : public world::WorldFixture {};

// The lamp names a parent that is nowhere in the file and is left out, while the table and its leg
// after it are still built.
TEST_F(WardBuild, PropWithoutParentIsLoggedAndSkipped) {
  const WardFile ward =
      WardFile::Parse(R"({"props": [{"name": "lamp", "parent": "ceiling", "shape": "sphere"},
    {"name": "table", "position": [1, 0, 2]}, {"name": "leg", "parent": "table", "shape": "box",
    "position": [0, 1, 0], "color": "#ff0000"}]})",
                      "ward.json", app.log());
  // Attached after parsing, so it records what building logs and not what reading the file logged.
  core::LogRecorder recorder(app.log());
  BuildWard(*world, ward, app.log());
  EXPECT_EQ(world->Find("lamp"), nullptr);
  EXPECT_TRUE(recorder.Contains("ward: prop lamp skipped: no parent \"ceiling\""));
  const world::Node* leg = world->Find("table/leg");
  ASSERT_NE(leg, nullptr);
  // The leg's position is relative to its parent: the table at (1, 0, 2) plus (0, 1, 0) gives (1,
  // 1, 2) in the world.
  EXPECT_TRUE(world::Near(leg->Position(), {1, 1, 2}));
  // The colour #ff0000 gives no alpha, which therefore comes out as 1.
  EXPECT_EQ(leg->Get<world::MeshRenderer>()->MaterialFor(0)->color, (core::Color{1, 0, 0, 1}));
}

// The committed file loads whole: nothing logged, and the names the game looks up are there.
TEST_F(WardBuild, CommittedWardLoadsWhole) {
  // Attached before loading, so complaints from both reading and building the file count against
  // it.
  core::LogRecorder recorder(app.log());
  const WardFile ward = WardFile::Load(WW_ASSETS_DIR "/scenes/ward.json", app.log());
  BuildWard(*world, ward, app.log());
  // The message after the macro is evaluated only when the check fails, so front() is not called
  // on an empty list.
  EXPECT_TRUE(recorder.lines().empty()) << recorder.lines().front();
  // Names count from zero, bed0 to bed15, and the 16 beds match the 16 sleeping positions checked
  // below; changing the number of beds in the scene file means changing both.
  for (int bed = 0; bed < 16; ++bed) EXPECT_NE(world->Find("bed" + std::to_string(bed) + "/sheet"), nullptr);
  for (int console = 0; console < 6; ++console)
    EXPECT_NE(world->Find("console" + std::to_string(console) + "/cover"), nullptr);
  for (const char* name : {"floor", "panicButton", "machineScreen", "leftTool", "rightTool", "House/flames"})
    EXPECT_NE(world->Find(name), nullptr) << name;
  EXPECT_EQ(ward.Places("sleepingPositions").size(), 16u);
  // Compares the picture handles and not their pixels, so WardPicture must hand out the same
  // picture for a name on each call.
  EXPECT_EQ(world->Find("bed3/sheet")->Get<world::MeshRenderer>()->MaterialFor(0)->picture,
            WardPicture("sheet"));
}

}  // namespace
}  // namespace ww::ward
