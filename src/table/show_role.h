// The show-role button of the meeting: the role appears only after a continuous one-second hold,
// so a player cannot reveal it by brushing the screen.
#pragma once

#include "local_game/gameplay_manager.h"
#include "platform/core/behaviour.h"
#include "platform/ui/canvas.h"

namespace ww::table {

class ShowRole : public core::Behaviour {
 public:
  static constexpr float kHoldSeconds = 1;

  explicit ShowRole(ui::Canvas& canvas);

  void Start() override;
  void Update() override;
  void Reflect(core::Fields& fields) const override;

  void OnDown();
  void OnUp();

  bool holding = false;
  float time = 0;
  local_game::GameplayManager* gameplayManager = nullptr;

 private:
  ui::Image& fill_;
};

}  // namespace ww::table
