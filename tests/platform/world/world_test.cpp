// The world as a renderer and the game see it: which mesh renderers draw, with their materials,
// and sound sources that fall silent with their node.
#include <gtest/gtest.h>

#include "platform/headless/silent_audio.h"
#include "platform/world/primitives.h"
#include "world_fixture.h"

namespace ww::world {
namespace {

// Checks what the world's components report to those that draw, play or inspect them. Each test
// adds components to a node in the fixture's world, changes a switch or a value, and reads the
// result both from the component and through the fields scripts see. Drawing state is read at
// once, while sound needs frames to pass, because the audio service moves playback on and a source
// stops when the world steps.
class Worlds : public WorldFixture {};

TEST_F(Worlds, RenderersDrawWhileSwitchedOnAndActiveWithAMaterialPerSubMesh) {
  auto cloth = std::make_shared<Material>();
  cloth->color = {0.2f, 0.4f, 0.8f, 1};
  auto cover = std::make_shared<Material>();
  cover->color.a = 0.5f;
  Node& bed = Add("bed");
  auto& renderer = bed.Add<MeshRenderer>(std::make_shared<const Mesh>(MakeBox({1, 1, 2})), cloth);
  renderer.materials.push_back(cover);
  ASSERT_EQ(world->renderers().size(), 1u);
  EXPECT_TRUE(renderer.Drawn());
  EXPECT_EQ(renderer.MaterialFor(0), cloth.get());
  // An index past the end of the list gives the last material, here 5 gives the second of two.
  EXPECT_EQ(renderer.MaterialFor(5), cover.get());
  EXPECT_TRUE(cover->Transparent());
  // Channels are written as hex bytes: 0.2, 0.4 and 0.8 of 255 are 51, 102 and 204, hence #3366cc.
  // Alpha is added when it is below 1, with 0.5 rounding up to 80.
  EXPECT_EQ(core::ToJson(*core::FieldsOf(bed).Get("materials")),
            R"([{"color":"#3366cc","emission":"#000000","lit":true,"name":"","picture":false},)"
            R"({"color":"#ffffff80","emission":"#000000","lit":true,"name":"","picture":false}])");
  renderer.enabled = false;
  EXPECT_FALSE(renderer.Drawn());
  EXPECT_EQ(core::ToJson(*core::FieldsOf(bed).Get("visible")), "false");
  renderer.enabled = true;
  bed.SetActive(false);
  EXPECT_FALSE(renderer.Drawn());
  // The field follows the renderer's own switch and ignores the inactive node, so it can be true
  // while Drawn() is false.
  EXPECT_EQ(core::ToJson(*core::FieldsOf(bed).Get("visible")), "true");
}

TEST_F(Worlds, SoundSourcesPlayThroughTheAudioServiceAndStopWithTheirNode) {
  app.services().Set<services::Audio>(std::make_unique<headless::SilentAudio>());
  Node& machine = Add("machine");
  auto& sound = machine.Add<SoundSource>();
  auto clip = std::make_shared<services::AudioClip>();
  clip->name = "shock";
  clip->samples.assign(44100, 0);
  sound.source().SetClip(clip);
  // Looping rules out the clip running out by itself, so the stop at the end must come from the
  // node.
  sound.source().SetLoop(true);
  sound.source().Play();
  // 30 frames of 1/60 s are the 0.5 s expected below.
  Frames(30);
  EXPECT_TRUE(sound.source().IsPlaying());
  EXPECT_NEAR(sound.source().time(), 0.5, 1e-6);  // the service moves it on
  EXPECT_EQ(core::ToJson(*core::FieldsOf(machine).Get("clip")), R"("shock")");
  machine.SetActive(false);
  Frames(1);
  EXPECT_FALSE(sound.source().IsPlaying());
}

TEST_F(Worlds, ComponentsShowTheirNodesFieldsAndTheFirstOfASharedName) {
  Node& figure = Add("figure");
  figure.localPosition = {1, 2, 3};
  // Added before the animator, which is what makes its speed the one the node shows.
  auto& agent = figure.Add<NavAgent>();
  agent.speed = 3;
  auto controller = std::make_shared<AnimatorController>();
  controller->states = {{"Idle", nullptr, 1, ""}};
  controller->defaultState = "Idle";
  auto& animator = figure.Add<Animator>(controller);
  animator.speed = 0;
  // Each component shows its own speed first; the node shows the first component's.
  EXPECT_EQ(core::ToJson(*core::FieldsOf(agent).Get("speed")), "3.0");
  EXPECT_EQ(core::ToJson(*core::FieldsOf(animator).Get("speed")), "0.0");
  EXPECT_EQ(core::ToJson(*core::FieldsOf(figure).Get("speed")), "3.0");
  // The animator has no position of its own, so the node's is shown through it.
  EXPECT_EQ(core::ToJson(*core::FieldsOf(animator).Get("position")), R"({"x":1.0,"y":2.0,"z":3.0})");
  // The default state is current as soon as the animator is added, before a frame has run.
  EXPECT_EQ(core::ToJson(*core::FieldsOf(animator).Get("state")), R"("Idle")");
}

}  // namespace
}  // namespace ww::world
