// The settings panel: the dictionary (which also picks the interface language) and the number of
// WILD teams, both kept in the preferences store.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/ui/canvas.h"
#include "text/localization.h"

namespace ww::front_end {

class Settings : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "Settings";

  Settings(ui::Canvas& canvas, text::Localization& localization);

  void Start() override;
  // The dictionary selector changed: store its position and reload the scene's texts.
  void ChangeLanguage();
  // The WILD-team selector changed: store the number of teams (position + 1).
  void NumberOfCults();

  int languageNum = 0;
  int cultsNum = 1;

  void Reflect(core::Fields& fields) const override;

 private:
  text::Localization& localization_;
  ui::Dropdown& languageSelector_;
  ui::Dropdown& numberOfCults_;
};

}  // namespace ww::front_end
