// The figure's bones, its boxes, its skeleton and its clips.
#include "ward/figure.h"

#include <array>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/world/primitives.h"
#include "platform/world/rotation.h"

namespace ww::ward {
namespace {

// A row's position in kBones is the bone's number, which parent, the skinning and the clips refer
// to. A row must therefore stand after its parent's, and an inserted row shifts the numbers behind
// it.
struct Bone {
  const char* name;
  int parent;        // −1: the root
  glm::vec3 offset;  // from the parent's origin
  glm::vec3 size;    // the body's box on this bone
  glm::vec3 centre;  // of the box, from the bone's origin
};

// The root stands at the feet; a figure is 4.6 units tall.
constexpr std::array<Bone, Figure::kBones> kBones{{
    {"hips", -1, {0, 1.9f, 0}, {1.0f, 0.5f, 0.55f}, {0, 0, 0}},
    {"spine", 0, {0, 0.25f, 0}, {0.95f, 0.6f, 0.5f}, {0, 0.3f, 0}},
    {"chest", 1, {0, 0.6f, 0}, {1.15f, 0.7f, 0.55f}, {0, 0.35f, 0}},
    {"neck", 2, {0, 0.7f, 0}, {0.3f, 0.25f, 0.3f}, {0, 0.12f, 0}},
    {"head", 3, {0, 0.25f, 0}, {0.9f, 0.9f, 0.9f}, {0, 0.45f, 0}},
    {"upperArm.L", 2, {-0.73f, 0.6f, 0}, {0.3f, 0.8f, 0.3f}, {0, -0.4f, 0}},
    {"lowerArm.L", 5, {0, -0.8f, 0}, {0.26f, 0.75f, 0.26f}, {0, -0.37f, 0}},
    {"hand.L", 6, {0, -0.75f, 0}, {0.24f, 0.3f, 0.16f}, {0, -0.15f, 0}},
    {"upperArm.R", 2, {0.73f, 0.6f, 0}, {0.3f, 0.8f, 0.3f}, {0, -0.4f, 0}},
    {"lowerArm.R", 8, {0, -0.8f, 0}, {0.26f, 0.75f, 0.26f}, {0, -0.37f, 0}},
    {"hand.R", 9, {0, -0.75f, 0}, {0.24f, 0.3f, 0.16f}, {0, -0.15f, 0}},
    {"upperLeg.L", 0, {-0.28f, -0.1f, 0}, {0.38f, 1.0f, 0.4f}, {0, -0.5f, 0}},
    {"lowerLeg.L", 11, {0, -1.0f, 0}, {0.32f, 0.8f, 0.34f}, {0, -0.4f, 0}},
    {"upperLeg.R", 0, {0.28f, -0.1f, 0}, {0.38f, 1.0f, 0.4f}, {0, -0.5f, 0}},
    {"lowerLeg.R", 13, {0, -1.0f, 0}, {0.32f, 0.8f, 0.34f}, {0, -0.4f, 0}},
}};
// The clips below use bare row numbers too: 5 and 8 are the upper arms, 11 and 13 the upper legs,
// 12 and 14 the lower legs. They must change together with the table.
constexpr int kHead = 4;
constexpr float kSkeletonThickness = 0.12f;

// Climbs the parent numbers, putting each name in front: 12 gives "lowerLeg.L", then
// "upperLeg.L/lowerLeg.L", then "hips/upperLeg.L/lowerLeg.L". The root's own name is left out, so
// one clip fits figures of different names.
std::string PathOf(int bone) {
  std::string path = kBones[static_cast<std::size_t>(bone)].name;
  for (int up = kBones[static_cast<std::size_t>(bone)].parent; up >= 0;
       up = kBones[static_cast<std::size_t>(up)].parent)
    path = std::string(kBones[static_cast<std::size_t>(up)].name) + "/" + path;
  return path;
}

// A swing of a bone about its x (or z) axis between two angles, there and back within length.
world::Track Swing(int bone, glm::vec3 from, glm::vec3 to, float length) {
  world::Track track;
  track.path = PathOf(bone);
  track.channel = world::Channel::Rotation;
  // The last key repeats the first, so the loop restarts without a jump.
  track.rotationKeys = {
      {0, world::FromEuler(from)}, {length / 2, world::FromEuler(to)}, {length, world::FromEuler(from)}};
  return track;
}

std::shared_ptr<const world::AnimationClip> LoopingClip(const char* name, float length,
                                                        std::vector<world::Track> tracks) {
  auto clip = std::make_shared<world::AnimationClip>();
  clip->name = name;
  clip->length = length;
  clip->loop = true;
  clip->tracks = std::move(tracks);
  return clip;
}

// Legs and arms swing against each other, one stride a second.
std::shared_ptr<const world::AnimationClip> WalkClip() {
  // The right side is half a cycle behind the left: at 0 the thighs stand at 25 and −25, at 0.5
  // they have changed places. A knee is straight while its thigh is at 25 and bent to −30 while it
  // is at −25.
  return LoopingClip("Movement", 1,
                     {Swing(11, {25, 0, 0}, {-25, 0, 0}, 1), Swing(13, {-25, 0, 0}, {25, 0, 0}, 1),
                      Swing(12, {0, 0, 0}, {-30, 0, 0}, 1), Swing(14, {-30, 0, 0}, {0, 0, 0}, 1),
                      Swing(5, {-20, 0, 0}, {20, 0, 0}, 1), Swing(8, {20, 0, 0}, {-20, 0, 0}, 1)});
}

// Arms thrown out and shaking, the head jerking.
std::shared_ptr<const world::AnimationClip> ShockedClip() {
  return LoopingClip("Shocked", 0.2f,
                     {Swing(5, {0, 0, -75}, {0, 0, -100}, 0.2f), Swing(8, {0, 0, 75}, {0, 0, 100}, 0.2f),
                      Swing(kHead, {-10, 0, 0}, {10, 0, 0}, 0.2f)});
}

// Merges one part per bone into a single mesh, tying each part to its bone's number. Thickness 0
// gives the full body; a positive one gives the thin skeleton. The bones must already stand in
// their rest pose, because their current matrices place the vertices.
world::Mesh BodyMesh(const world::Node& meshNode, const std::vector<world::Node*>& bones, float thickness) {
  world::Mesh mesh;
  const glm::mat4 toMesh = glm::inverse(meshNode.WorldMatrix());
  for (int i = 0; i < Figure::kBones; ++i) {
    const Bone& bone = kBones[static_cast<std::size_t>(i)];
    // The centre is applied in the bone's own space. The upper arm's box, 0.8 high and centred at
    // −0.4, thus reaches from the shoulder at 0 down to −0.8, where the lower arm begins.
    const glm::mat4 at =
        glm::translate(toMesh * bones[static_cast<std::size_t>(i)]->WorldMatrix(), bone.centre);
    glm::vec3 size = bone.size;
    // A skeleton bone keeps its length and is thinned in x and z; the head shrinks evenly instead,
    // from 0.9 to 0.675 across.
    if (thickness > 0) size = i == kHead ? bone.size * 0.75f : glm::vec3(thickness, bone.size.y, thickness);
    const world::Mesh part = i == kHead ? world::MakeSphere(size.x / 2, 16, 8) : world::MakeBox(size);
    world::Append(mesh, part, at, i);
  }
  // Taken from the same pose as the vertices above; if a bone moved in between, the skin would be
  // distorted at rest.
  mesh.bindPoses = world::BindPoses(meshNode, bones);
  return mesh;
}

std::shared_ptr<world::Material> Flat(const std::string& name, core::Color color, bool lit) {
  auto material = std::make_shared<world::Material>();
  material->name = name;
  material->color = color;
  material->lit = lit;
  return material;
}

// The disc is a child of the head and so follows its movements. Its height is the centre of the
// head's sphere, and a z of ±0.46 lies just outside that sphere's radius of 0.45, which keeps the
// disc from being buried in it.
world::Node& AddDisc(world::Node& head, const char* name, float z, float heading, core::Color color) {
  world::Node& disc = head.AddChild(name);
  disc.localPosition = {0, 0.45f, z};
  disc.SetLocalEulerAngles({0, heading, 0});
  disc.Add<world::MeshRenderer>(std::make_shared<world::Mesh>(world::MakeDisc(0.36f)),
                                Flat(name, color, false));
  return disc;
}

}  // namespace

// Built on the first call and shared afterwards, which is why it is handed out as const.
std::shared_ptr<const world::AnimatorController> FigureController() {
  static const auto controller = [] {
    auto made = std::make_shared<world::AnimatorController>();
    made->states = {{"Idle", nullptr, 1, ""},
                    {"Bed", nullptr, 1, ""},
                    {"Movement", WalkClip(), 1, "speed"},
                    {"Shocked", ShockedClip(), 1, ""}};
    for (const char* trigger : {"wakeUp", "canIdle", "toolGrab", "shockBoth", "shocked", "toolUse",
                                "nightShock", "powerOn", "handshake", "punch", "hit"})
      made->parameters.push_back({trigger, world::ParameterType::Trigger, 0});
    made->parameters.push_back({"walk", world::ParameterType::Bool, 0});
    // Starts at 1, so the walk runs at its own pace until a character sets another.
    made->parameters.push_back({"speed", world::ParameterType::Float, 1});
    made->defaultState = "Idle";
    return made;
  }();
  return controller;
}

Figure BuildFigure(world::Node& parent, const std::string& name, const FigureLook& look) {
  Figure figure;
  figure.root = &parent.AddChild(name);
  for (const Bone& bone : kBones) {
    // The parent's node is already in figure.bones because its row came earlier; pushing in table
    // order keeps bones[i] the node of kBones[i].
    world::Node& under =
        bone.parent < 0 ? *figure.root : *figure.bones[static_cast<std::size_t>(bone.parent)];
    world::Node& node = under.AddChild(bone.name);
    // The offsets add up to the figure's height: the head's origin is at 1.9 + 0.25 + 0.6 + 0.7 +
    // 0.25 = 3.7, and its 0.9 sphere ends at 4.6. Down the leg, 1.9 − 0.1 − 1.0 − 0.8 = 0.
    node.localPosition = bone.offset;
    figure.bones.push_back(&node);
  }
  figure.head = figure.bones[kHead];
  world::Node& bodyNode = figure.root->AddChild("body");
  figure.body = &bodyNode.Add<world::SkinnedMeshRenderer>(
      std::make_shared<world::Mesh>(BodyMesh(bodyNode, figure.bones, 0)), Flat("body", look.body, true));
  figure.body->bones = figure.bones;
  figure.skeleton = &figure.root->AddChild("skeleton");
  auto& bones = figure.skeleton->Add<world::SkinnedMeshRenderer>(
      std::make_shared<world::Mesh>(BodyMesh(*figure.skeleton, figure.bones, kSkeletonThickness)),
      Flat("skeleton", look.skeleton, true));
  bones.bones = figure.bones;
  // Hidden from the start; whoever wants the X-ray look switches this node on.
  figure.skeleton->SetActive(false);
  figure.face = &AddDisc(*figure.head, "face", 0.46f, 0, look.face);
  figure.back = &AddDisc(*figure.head, "back", -0.46f, 180, look.back);
  // The animator sits on the root because the clips' paths begin at "hips", the root's child.
  figure.animator = &figure.root->Add<world::Animator>(FigureController());
  return figure;
}

}  // namespace ww::ward
