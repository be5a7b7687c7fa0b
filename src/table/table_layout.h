// Where each seated card's word plate goes, and how large the cards are, so that nothing of one
// seat covers anything of another: the plate lies on the side of its card that faces the middle
// of the table, and narrows where a neighbour is close. Everything is in the tokens' parent space.
#pragma once

#include <vector>

#include "platform/ui/geometry.h"

namespace ww::table {

struct TableGeometry {
  ui::Vec2 middle{-290, 0};  // of the table, where plates face
  float cardSide = 270;      // of a card at scale 1
  // Around a card, what its badges, selection ring and status plate may cover, at scale 1.
  float cardMargin = 20;
  ui::Vec2 plate{420, 130};  // the widest and tallest plate, at scale 1
  float narrowestPlate = 150;
  float gap = 10;   // between a plate and any card or plate
  float step = 10;  // by which a plate narrows
};

struct SeatPlate {
  ui::Vec2 offset;  // of the plate's middle from its card's middle
  ui::Vec2 size;
};

struct TableLayout {
  float cardScale = 1;
  std::vector<SeatPlate> plates;  // one per seat given, in the same order
};

// The scale of every card with this many players seated: full size up to eight, smaller beyond.
float CardScaleFor(int seated);

// seats: the middles of the seated cards.
TableLayout LayOutTable(const std::vector<ui::Vec2>& seats, const TableGeometry& geometry = {});

// Rect of a box around a middle, as left, top, right, bottom.
struct Box {
  float left = 0, top = 0, right = 0, bottom = 0;
  static Box Around(ui::Vec2 middle, ui::Vec2 size);
  bool Overlaps(const Box& other) const;
};

}  // namespace ww::table
