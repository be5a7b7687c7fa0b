// The menu's battery indicator: the level as a percentage, a fill bar, and the bar's colour band.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/widgets.h"

namespace ww::front_end {

// The level (0 … 1, negative when unknown) rounded to a whole percentage.
int BatteryPercentage(float level);
// Green from 75, yellow from 50, orange from 25, red from 1; none outside 1 … 100, where the bar
// keeps the colour it had.
std::optional<ui::Color> BatteryColour(int percentage);

// A device that does not tell its level (a desktop without a battery) shows no indicator rather
// than "-100%".
class BatteryIndicator {
 public:
  BatteryIndicator(ui::Widget& icon, ui::Image& fill, ui::Label& percentage)
      : icon_(icon), fill_(fill), percentage_(percentage) {}

  void Show(float level);

 private:
  ui::Widget& icon_;
  ui::Image& fill_;
  ui::Label& percentage_;
};

}  // namespace ww::front_end
