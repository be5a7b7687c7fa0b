// Turning a battery level into the indicator's text, fill and colour.
#include "front_end/battery_indicator.h"

#include <cmath>

namespace ww::front_end {

// Rounding comes before the colour bands are chosen, so 0.746 becomes 75 and counts as green.
int BatteryPercentage(float level) { return static_cast<int>(std::lround(level * 100.0f)); }

std::optional<ui::Color> BatteryColour(int percentage) {
  if (percentage >= 75 && percentage <= 100) return ui::Color{0, 1, 0, 1};
  if (percentage >= 50 && percentage < 75) return ui::Color{1, 1, 0, 1};
  if (percentage >= 25 && percentage < 50) return ui::Color{1, 165.0f / 255.0f, 0, 1};
  if (percentage >= 1 && percentage < 25) return ui::Color{1, 0, 0, 1};
  return std::nullopt;
}

void BatteryIndicator::Show(float level) {
  icon_.SetActive(level >= 0);
  if (level < 0) return;
  const int percentage = BatteryPercentage(level);
  percentage_.text = std::to_string(percentage) + "%";
  // The bar takes the unrounded level, so it can move while the text stays the same. At 0.004 the
  // text is "0%" and the bar keeps its last colour.
  fill_.fillAmount = level;
  if (const auto colour = BatteryColour(percentage)) fill_.color = *colour;
}

}  // namespace ww::front_end
