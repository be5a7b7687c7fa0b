// The ward test scene: the ward of the scene file, its figures and the three lightings.
#include "scenes/ward_test_scene.h"

#include <cmath>

#include "platform/core/app.h"
#include "platform/core/scene.h"
#include "platform/world/nav_agent.h"
#include "ward/ward_builder.h"

namespace ww::scenes {
namespace {

// Where the main camera rests: high above the front of the ward, looking back along −z.
constexpr glm::vec3 kRestingPosition{40.4f, 40, 52.9f};
// Shared by the resting camera and both kill cameras: pitched 49 degrees down and turned to face
// −z.
constexpr glm::vec3 kRestingRotation{49, 180, 0};
constexpr float kRestingSize = 25;
constexpr float kKillCameraSize = 7;
// From a bed's place to the root of a figure lying in it, and how it lies.
constexpr glm::vec3 kInBedOffset{-0.2f, 2.42f, 4.5f};
constexpr glm::vec3 kInBedRotation{-90, 0, 0};
// The head keeps this world rotation, so the face looks up at the camera.
constexpr glm::vec3 kHeadRotation{-45, 0, 0};
constexpr core::Color kDayAmbient{0.38f, 0.38f, 0.4f, 1};
constexpr core::Color kNightAmbient{0.06f, 0.06f, 0.1f, 1};
constexpr core::Color kFaceColor{1, 0, 1, 1};
// White leaves a colour unchanged when multiplied into it, so only the alpha, about 0.39, makes
// the body see-through during a flash.
constexpr core::Color kFlashBody{1, 1, 1, 100.0f / 255};

world::Camera& AddCamera(world::Node& root, const std::string& name, glm::vec3 position, float size) {
  world::Node& node = root.AddChild(name);
  node.localPosition = position;
  node.SetLocalEulerAngles(kRestingRotation);
  auto& camera = node.Add<world::Camera>();
  camera.orthographic = true;
  camera.orthographicSize = size;
  return camera;
}

// The node must exist, but one without a mesh renderer is passed over.
void SetColor(world::Node* node, core::Color color) {
  if (auto* renderer = node->Get<world::MeshRenderer>()) renderer->MaterialFor(0)->color = color;
}

}  // namespace

void WardTestCharacter::Reflect(core::Fields& fields) const {
  fields.Add("head", figure.head)
      .Add("face", figure.face)
      .Add("back", figure.back)
      .Add("skeleton", figure.skeleton)
      .Add("animator", figure.animator)
      .Add("body", &figure.body->node())
      .Add("root", figure.root);
}

// The order matters: the kill cameras are placed from the beds found here, and the looks need the
// cameras, the light and the figures to exist.
WardTestController::WardTestController(ui::Canvas& canvas, world::World& world, const ward::WardFile& ward,
                                       WardLook look)
    : world_(world), route_(ward.Places("wardTestWalk")) {
  for (int i = 0; i < kFigures; ++i) {
    world::Node* bed = world.Find("bed" + std::to_string(i));
    // A missing bed is skipped and the later ones move up, so an index into beds_ need not equal
    // the number in the bed's name.
    if (bed) beds_.push_back(bed);
  }
  BuildCameras();
  BuildFigures(ward);
  canvas.Require<ui::Button>("wardTestDay").onClick.push_back([this] { Day(); });
  canvas.Require<ui::Button>("wardTestNight").onClick.push_back([this] { Night(); });
  canvas.Require<ui::Button>("wardTestKillCameras").onClick.push_back([this] { KillCameras(); });
  // Day always runs first because the other two looks set only part of the state. KillCameras
  // touches neither light nor tint, so a scene started in that look is lit as by day.
  Day();
  if (look == WardLook::Night) Night();
  if (look == WardLook::KillCameras) KillCameras();
}

void WardTestController::BuildCameras() {
  kamera_ = &AddCamera(world_.root(), "kamera", kRestingPosition, kRestingSize);
  world_.mainCamera = kamera_;
  // With fewer than two beds there are fewer kill cameras.
  for (int k = 0; k < 2 && k < static_cast<int>(beds_.size()); ++k) {
    const glm::vec3 bed = beds_[static_cast<std::size_t>(k)]->Position();
    // From height 40 at 49 degrees down, the middle of the view meets height 0 about 40 / tan 49°
    // = 34.8 further towards −z, which is 4.7 in front of the bed's place.
    auto& camera = AddCamera(world_.root(), "killCamera" + std::to_string(k), {bed.x, 40, bed.z + 39.5f},
                             kKillCameraSize);
    // Camera 0 gets the left half of the screen and camera 1 the half that starts at 0.5.
    camera.viewport = {0.5f * static_cast<float>(k), 0, 0.5f, 1};
    camera.node().SetActive(false);
    killCameras_.push_back(&camera);
  }
  light_ = &world_.root().AddChild("light");
  light_->SetLocalEulerAngles({50, 200, 0});
  light_->Add<world::Light>().intensity = 0.75f;
}

// The index decides the pose: 0 to 7 lie in bed, 8 to 13 walk, 14 and 15 stand. The route must
// already be filled.
void WardTestController::BuildFigures(const ward::WardFile& ward) {
  const auto& sleeping = ward.Places("sleepingPositions");
  const auto& standing = ward.Places("wardTestStanding");
  world::Node& parent = world_.root().AddChild("characters");
  for (int i = 0; i < kFigures; ++i) {
    ward::FigureLook look;
    look.face = kFaceColor;
    // This reference holds only within the pass, since the next emplace_back may move the vector's
    // elements.
    auto& character = characters_.emplace_back();
    character.figure = ward::BuildFigure(parent, "character" + std::to_string(i), look);
    world::Node& root = *character.figure.root;
    const auto index = static_cast<std::size_t>(i);
    if (i < kInBed && index < sleeping.size()) {
      root.localPosition = sleeping[index] + kInBedOffset;
      root.SetLocalEulerAngles(kInBedRotation);
      character.figure.animator->Play("Bed");
    } else if (i < kInBed + kWalking && !route_.empty()) {
      // Walkers start spread along the route and share points when it is short: with four points,
      // walker 4 starts at point 0.
      root.localPosition = route_[(index - kInBed) % route_.size()];
      root.Add<world::NavAgent>();
      character.figure.animator->Play("Movement");
    } else if (index - kInBed - kWalking < standing.size()) {
      // Figures 14 and 15 take places 0 and 1. For a walker left without a route the unsigned
      // subtraction wraps to a huge number, so it fails the test and gets no place.
      root.localPosition = standing[index - kInBed - kWalking];
      character.figure.animator->Play("Idle");
    }
  }
  nextStop_.assign(kWalking, 0);
  for (std::size_t walker = 0; walker < nextStop_.size(); ++walker) {
    // Walk advances the stop before using it, so this is the starting point: walker 2 starts at
    // point 2 and heads for point 3.
    nextStop_[walker] = walker;
    Walk(walker);
  }
}

void WardTestController::Walk(std::size_t walker) {
  auto* agent = characters_[kInBed + walker].figure.root->Get<world::NavAgent>();
  // Only figures placed on a route have an agent, so this also keeps an empty route away from the
  // modulo below.
  if (!agent) return;
  nextStop_[walker] = (nextStop_[walker] + 1) % route_.size();
  agent->SetDestination(route_[nextStop_[walker]]);
}

void WardTestController::Update() {
  for (std::size_t walker = 0; walker < nextStop_.size(); ++walker) {
    const auto* agent = characters_[kInBed + walker].figure.root->Get<world::NavAgent>();
    // The distance is read only once the path is settled. Within 0.5 of a stop the walker is sent
    // on, and after the last point the route begins again.
    if (agent && !agent->pathPending() && agent->remainingDistance() < 0.5f) Walk(walker);
  }
  for (const auto& character : characters_) FaceTheCamera(character.figure);
  flashTime_ += app().clock().deltaTime;
  // One cycle lasts 0.4 seconds: at 0.5 the remainder is 0.1 and the flash is on, at 0.7 it is 0.3
  // and the flash is off.
  const bool on = std::fmod(flashTime_, 2.0 * kFlash) < kFlash;
  const ward::Figure& flashing = characters_.back().figure;
  flashing.skeleton->SetActive(on);
  auto& body = flashing.body->MaterialFor(0)->color;
  // The alpha is set outright and the colour is multiplied by one, so repeating this every frame
  // does not drift and the tint of Day or Night survives the flash.
  body = on ? core::Color{kFlashBody.r * body.r, kFlashBody.g * body.g, kFlashBody.b * body.b, kFlashBody.a}
            : core::Color{body.r, body.g, body.b, 1};
}

void WardTestController::FaceTheCamera(const ward::Figure& figure) const {
  figure.head->SetEulerAngles(kHeadRotation);
  figure.face->SetActive(true);
  figure.back->SetActive(false);
}

void WardTestController::TintFigures(core::Color color) {
  for (const auto& character : characters_) {
    const ward::Figure& figure = character.figure;
    // The body keeps its current alpha, so a change of look does not cut into a running flash.
    SetColor(&figure.body->node(), {color.r, color.g, color.b, figure.body->MaterialFor(0)->color.a});
    // Red decides whether face and back are tinted: the black of Night covers them too, while a
    // colour with some red gives them back their own colours.
    SetColor(figure.face, color.r > 0 ? kFaceColor : color);
    SetColor(figure.back, color.r > 0 ? ward::FigureLook{}.back : color);
  }
}

void WardTestController::Day() {
  light_->SetActive(true);
  world_.ambient = kDayAmbient;
  kamera_->node().SetActive(true);
  for (auto* camera : killCameras_) camera->node().SetActive(false);
  TintFigures(ward::FigureLook{}.body);
}

// The cameras stay as they are, so the kill cameras can also be seen by night; only Day returns to
// the resting camera.
void WardTestController::Night() {
  light_->SetActive(false);
  world_.ambient = kNightAmbient;
  TintFigures({0, 0, 0, 1});
}

void WardTestController::KillCameras() {
  kamera_->node().SetActive(false);
  for (auto* camera : killCameras_) {
    camera->orthographicSize = kKillCameraSize;
    camera->node().SetActive(true);
  }
}

void WardTestController::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  // The listed pointers lead into characters_, which does not grow after construction.
  std::vector<const WardTestCharacter*> characters;
  for (const auto& character : characters_) characters.push_back(&character);
  fields.Add("characters", characters)
      .Add("beds", beds_)
      .Add("kamera", kamera_)
      .Add("killCameras", killCameras_)
      .Add("light", light_);
}

void BuildWardTestScene(core::Scene& scene, const std::filesystem::path& layout,
                        const std::filesystem::path& ward, WardLook look) {
  auto& world = scene.Add<world::World>(world::World::kObjectName);
  const ward::WardFile file = ward::WardFile::Load(ward, scene.app().log());
  ward::BuildWard(world, file, scene.app().log());
  auto& canvas = scene.Add<ui::Canvas>(ui::Canvas::kObjectName);
  canvas.AddLayout(ui::Layout::Load(layout, scene.app()));
  // The controller comes last because its constructor looks up the beds in the world and the
  // buttons in the layout. It copies the route out of the local ward file and keeps no reference
  // to the file.
  scene.Add<WardTestController>("WardTest", canvas, world, file, look);
}

}  // namespace ww::scenes
