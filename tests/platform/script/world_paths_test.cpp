// Scripts read the world: nodes by name or path, and through the behaviours that link nodes,
// cameras and animators, with the fields expect and print take.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/script/scenario_runner.h"
#include "platform/world/primitives.h"
#include "platform/world/world.h"

namespace ww::script {
namespace {

// Links the way a game component would: its camera, its figures and their animators.
class WardProbe : public core::Behaviour {
 public:
  // The probe owns none of these objects. BuildWard points them at nodes and components held by
  // the same scene's world, so they are valid only as long as that world is.
  const world::Camera* kamera = nullptr;
  std::vector<const world::Node*> figures;
  std::vector<const world::Animator*> animators;
  void Reflect(core::Fields& fields) const override {
    Behaviour::Reflect(fields);
    // These strings, not the member names, are what a script writes after "WardTest.".
    fields.Add("kamera", kamera).Add("figures", figures).Add("animators", animators);
  }
};

std::shared_ptr<const world::AnimatorController> Lying() {
  auto controller = std::make_shared<world::AnimatorController>();
  controller->states = {{"Movement", nullptr, 1, ""}, {"Bed", nullptr, 1, ""}};
  controller->parameters = {{"walk", world::ParameterType::Bool, 0},
                            {"speed", world::ParameterType::Float, 0}};
  // An animator that is never told to play reports this state, which is why animators[1] reads
  // Movement.
  controller->defaultState = "Movement";
  return controller;
}

// Registered as a scene builder, so it runs when a script opens WorldPaths. The numbers set here
// are the ones the scripts below expect, so the two must change together.
void BuildWard(core::Scene& scene) {
  auto& ward = scene.Add<world::World>(world::World::kObjectName);
  world::Node& camera = ward.root().AddChild("MainCamera");
  camera.localPosition = {40.4f, 40, 52.9f};
  camera.SetLocalEulerAngles({49, 180, 0});
  auto& lens = camera.Add<world::Camera>();
  lens.orthographic = true;
  lens.orthographicSize = 25;
  ward.mainCamera = &lens;
  world::Node& beds = ward.root().AddChild("beds");
  world::Node& bed = beds.AddChild("bed3");
  bed.localPosition = {30, 0.58f, 10};
  auto sheet = std::make_shared<world::Material>();
  bed.AddChild("sheet").Add<world::MeshRenderer>(std::make_shared<const world::Mesh>(world::MakeQuad({1, 2})),
                                                 sheet);
  auto& probe = scene.Add<WardProbe>("WardTest");
  probe.kamera = &lens;
  // figure0 stands at x 50 and is sent to Bed; figure1 stands at 50 + 1 = 51 and stays in the
  // default state, so a wrong index shows up in both position and state.
  for (int i = 0; i < 2; ++i) {
    world::Node& figure = ward.root().AddChild("figure" + std::to_string(i));
    figure.localPosition = {50.0f + i, 0, 5};
    figure.SetLocalEulerAngles({0, -5, 0});
    auto& animator = figure.Add<world::Animator>(Lying());
    if (i == 0) animator.Play("Bed");
    probe.figures.push_back(&figure);
    probe.animators.push_back(&animator);
  }
  // A behaviour of a node's name is the one a script reaches.
  ward.root().AddChild("WardTest");
}

class WorldPaths : public testing::Test {
 protected:
  // The scene must be registered before the first Run, because every script starts by opening it
  // by this name.
  WorldPaths() { app.scenes().RegisterTest("WorldPaths", BuildWard); }
  // The added first line moves the caller's text down by one, so an error in a one-line script is
  // reported at world.wws:2. The result is 0 when all holds, 1 when an expectation is false and 2
  // when a path cannot be resolved.
  int Run(const std::string& script) { return runner.Run("open WorldPaths\n" + script, "world.wws"); }

  core::App app;
  std::ostringstream out;
  std::ostringstream err;
  // Built from the three members above, so it has to be declared after them: members are
  // constructed in order of declaration and destroyed in reverse.
  ScenarioRunner runner{app, out, err};
};

TEST_F(WorldPaths, ResolveNodesAndTheirFields) {
  // The lines reach a node by bare name, by slash path and through the probe's links. The
  // animator's own speed is 1, while its parameter called speed is 0, and the two must not be
  // mixed up.
  const char* script = R"(
expect bed3.position.x == 30
expect bed3.position.y == 0.58
expect beds/bed3.localPosition.z == 10
expect bed3/sheet.visible == true
expect sheet.active == true
expect MainCamera.rotation.y == 180
expect MainCamera.rotation.x == 49
expect MainCamera.orthographicSize == 25
expect figure1.localRotation.y == -5
expect bed3.screen.x > 0
expect bed3.screen.x < 1920
expect WardTest.kamera.orthographicSize == 25
expect WardTest.kamera.position.z == 52.9
expect WardTest.figures.length == 2
expect WardTest.figures[1].position.x == 51
expect WardTest.animators[0].state == Bed
expect WardTest.animators[1].state == Movement
expect WardTest.animators[0].parameters.walk == false
expect WardTest.animators[0].speed == 1
print WardTest.kamera.viewport
print figure0.rotation
print WardTest.animators[1].parameters
)";
  ASSERT_EQ(Run(script), 0) << err.str();
  // A print gives the path, a tab and JSON. Keys come out sorted, speed before walk although walk
  // was declared first, and the angle stays -5 instead of turning into 355.
  EXPECT_EQ(out.str(),
            "WardTest.kamera.viewport\t{\"height\":1.0,\"width\":1.0,\"x\":0.0,\"y\":0.0}\n"
            "figure0.rotation\t{\"x\":0.0,\"y\":-5.0,\"z\":0.0}\n"
            "WardTest.animators[1].parameters\t{\"speed\":0.0,\"walk\":false}\n");
}

TEST_F(WorldPaths, ReportWhatIsMissing) {
  EXPECT_EQ(Run("expect bed9.active == true"), 2);
  EXPECT_EQ(err.str(),
            "world.wws:2: expect bed9.active: no object named bed9 (and this scene has no widgets)\n");
  // The stream collects the messages of all runs, so it is emptied to compare the next one alone.
  err.str("");
  EXPECT_EQ(Run("expect bed3.colour == red"), 2);
  EXPECT_EQ(err.str(), "world.wws:2: expect bed3.colour: bed3 has no field colour\n");
  err.str("");
  // The path resolves and only the value differs, so the result is 1, not 2, and the message shows
  // the actual value.
  EXPECT_EQ(Run("expect MainCamera.orthographicSize == 7"), 1);
  EXPECT_EQ(err.str(), "world.wws:2: expectation failed: MainCamera.orthographicSize == 7; actual: 25.0\n");
}

}  // namespace
}  // namespace ww::script
