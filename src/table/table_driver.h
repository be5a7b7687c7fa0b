// What the scene that owns a table offers the programs that drive it from outside (the scenario
// runner's pointer commands): where a player's name card, a seat and a seated token are on the
// canvas, and the seated player's record.
#pragma once

#include <optional>
#include <string_view>

#include "platform/core/app.h"
#include "platform/core/reflect.h"
#include "platform/ui/geometry.h"

namespace ww::table {

class TableDriver {
 public:
  virtual ~TableDriver() = default;
  // The name card of a library player in the seating list.
  virtual std::optional<ui::Vec2> NameCardPoint(std::string_view player) const = 0;
  // Seat 1 to 16.
  virtual std::optional<ui::Vec2> SeatPoint(int seat) const = 0;
  // The token of a seated player.
  virtual std::optional<ui::Vec2> TokenPoint(std::string_view player) const = 0;
  // Where a token dropped leaves its seat (off the table).
  virtual ui::Vec2 UnseatPoint() const = 0;
  // The record of the seated player of that name, or nullptr.
  virtual const core::Reflectable* SeatedPlayer(std::string_view player) const = 0;
};

// The behaviour of the current scene that drives its table, or nullptr.
const TableDriver* FindTableDriver(const core::App& app);

}  // namespace ww::table
