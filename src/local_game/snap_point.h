// One of the 16 seats of the table: where it is and whether a token sits there.
#pragma once

#include <string>

#include "platform/core/reflect.h"
#include "platform/ui/geometry.h"

namespace ww::local_game {

struct SnapPoint : core::Reflectable {
  bool used = false;
  int seatNum = 0;    // 1 to 16; the seat file, the night order and saved games count on it
  ui::Vec2 position;  // in the coordinates of the tokens' parent

  // Seat positions run from 0, seat numbers from 1.
  int Position() const { return seatNum - 1; }

  void Reflect(core::Fields& fields) const override {
    fields.Add("used", used).Add("seatNum", seatNum).Add("x", position.x).Add("y", position.y);
  }
  std::string ReflectName() const override { return "seat" + std::to_string(seatNum); }
};

}  // namespace ww::local_game
