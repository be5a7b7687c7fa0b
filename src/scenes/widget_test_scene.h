// A small scene of every widget kind with a controller that counts what the pointer and the
// keyboard did to them; scripts and tests of the engine layer drive it.
#pragma once

#include <string>

#include "platform/core/behaviour.h"
#include "platform/ui/canvas.h"

namespace ww::scenes {

class WidgetTestController : public core::Behaviour {
 public:
  explicit WidgetTestController(ui::Canvas& canvas) : canvas_(canvas) {}

  void Awake() override;
  void Update() override;
  void Reflect(core::Fields& fields) const override;

  int clicks = 0;
  float heldSeconds = 0;
  bool holding = false;
  std::string typedName;
  int dictionary = 0;
  bool sound = false;
  float volume = 0;

 private:
  core::Sequence RevealAfterThreeClicks();

  ui::Canvas& canvas_;
};

void BuildWidgetTestScene(core::Scene& scene, const std::filesystem::path& layout);

}  // namespace ww::scenes
