// The ward with 16 figures in set poses, for scripts and screenshots of the 3D world: eight in
// bed, six walking, two standing (the last flashing its skeleton as a shock does), seen by the
// resting camera by day, by night, or through two kill cameras.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/ui/canvas.h"
#include "platform/world/world.h"
#include "ward/figure.h"
#include "ward/ward_file.h"

namespace ww::scenes {

struct WardTestCharacter : core::Reflectable {
  ward::Figure figure;
  void Reflect(core::Fields& fields) const override;
  std::string ReflectName() const override { return figure.root->name(); }
};

// What the buttons set; the scene starts in one of them.
enum class WardLook { Day, Night, KillCameras };

class WardTestController : public core::Behaviour {
 public:
  static constexpr int kFigures = 16;
  static constexpr int kInBed = 8;
  static constexpr int kWalking = 6;
  static constexpr float kFlash = 0.2f;  // seconds on, then as long off

  WardTestController(ui::Canvas& canvas, world::World& world, const ward::WardFile& ward, WardLook look);
  void Update() override;
  void Reflect(core::Fields& fields) const override;

 private:
  void BuildCameras();
  void BuildFigures(const ward::WardFile& ward);
  void Day();
  void Night();
  void KillCameras();
  void TintFigures(core::Color color);
  void FaceTheCamera(const ward::Figure& figure) const;
  void Walk(std::size_t walker);

  world::World& world_;
  std::vector<glm::vec3> route_;
  std::vector<WardTestCharacter> characters_;
  std::vector<world::Node*> beds_;
  world::Camera* kamera_ = nullptr;
  std::vector<world::Camera*> killCameras_;
  world::Node* light_ = nullptr;
  std::vector<std::size_t> nextStop_;
  double flashTime_ = 0;
};

void BuildWardTestScene(core::Scene& scene, const std::filesystem::path& layout,
                        const std::filesystem::path& ward, WardLook look);

}  // namespace ww::scenes
