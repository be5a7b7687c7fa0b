// On a text input: a press selects all of its text, so that typing replaces the old name at once.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/ui/widgets.h"

namespace ww::ui {

class InputFieldSelectAll : public core::Behaviour {
 public:
  explicit InputFieldSelectAll(ui::InputField& field) : field_(field) {}

  void Awake() override;

 private:
  ui::InputField& field_;
};

}  // namespace ww::ui
