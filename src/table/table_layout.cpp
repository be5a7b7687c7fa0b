// Plates start at their widest and narrow together, a step at a time, while any of them still
// touches another seat's card or plate; a plate moves closer to its card as it narrows.
#include "table/table_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ww::table {
namespace {

constexpr int kFullSizeSeats = 8;
constexpr float kSmallestCardScale = 0.85f;

// The plate's middle goes from the card's middle towards the table's middle until the two boxes
// are apart by the gap, along whichever axis parts them first.
ui::Vec2 PlateOffset(ui::Vec2 seat, ui::Vec2 plate, float footprint, const TableGeometry& geometry) {
  ui::Vec2 toward = geometry.middle - seat;
  const float length = ui::Length(toward);
  toward = length > 1e-3f ? toward * (1 / length) : ui::Vec2{0, 1};
  const auto along = [&](float share, float plateSide) {
    return std::abs(share) > 1e-3f ? (footprint / 2 + plateSide / 2 + geometry.gap) / std::abs(share)
                                   : std::numeric_limits<float>::max();
  };
  return toward * std::min(along(toward.x, plate.x), along(toward.y, plate.y));
}

}  // namespace

Box Box::Around(ui::Vec2 middle, ui::Vec2 size) {
  return {middle.x - size.x / 2, middle.y - size.y / 2, middle.x + size.x / 2, middle.y + size.y / 2};
}

bool Box::Overlaps(const Box& other) const {
  return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
}

float CardScaleFor(int seated) {
  const int past = std::clamp(seated - kFullSizeSeats, 0, kFullSizeSeats);
  return 1 - (1 - kSmallestCardScale) * static_cast<float>(past) / kFullSizeSeats;
}

TableLayout LayOutTable(const std::vector<ui::Vec2>& seats, const TableGeometry& geometry) {
  TableLayout layout;
  layout.cardScale = CardScaleFor(static_cast<int>(seats.size()));
  const float scale = layout.cardScale;
  const float footprint = (geometry.cardSide + 2 * geometry.cardMargin) * scale;
  std::vector<Box> cards;
  for (const ui::Vec2 seat : seats) cards.push_back(Box::Around(seat, {footprint, footprint}));
  layout.plates.assign(seats.size(), {{0, 0}, geometry.plate * scale});
  std::vector<Box> plates(seats.size());
  while (true) {
    for (std::size_t i = 0; i < seats.size(); ++i) {
      layout.plates[i].offset = PlateOffset(seats[i], layout.plates[i].size, footprint, geometry);
      plates[i] = Box::Around(seats[i] + layout.plates[i].offset, layout.plates[i].size);
    }
    bool narrowed = false;
    for (std::size_t i = 0; i < seats.size(); ++i) {
      bool touches = false;
      for (std::size_t j = 0; j < seats.size() && !touches; ++j)
        touches = j != i && (plates[i].Overlaps(cards[j]) || plates[i].Overlaps(plates[j]));
      float& width = layout.plates[i].size.x;
      if (touches && width > geometry.narrowestPlate * scale) {
        width = std::max(width - geometry.step * scale, geometry.narrowestPlate * scale);
        narrowed = true;
      }
    }
    if (!narrowed) return layout;
  }
}

}  // namespace ww::table
