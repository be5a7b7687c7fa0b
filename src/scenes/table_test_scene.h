// A small table of 16 seats with three name cards, for scripts that drive seating gestures:
// drag a card onto a seat, move or unseat a token, tap it, press and release it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/ui/canvas.h"
#include "table/table_driver.h"

namespace ww::scenes {

struct TestSeat : core::Reflectable {
  int index = 0;  // 1 to 16
  void Reflect(core::Fields& fields) const override { fields.Add("index", index); }
  std::string ReflectName() const override { return "seat" + std::to_string(index); }
};

struct TestPlayer : core::Reflectable {
  std::string playerName;
  const TestSeat* currentSeat = nullptr;
  int taps = 0;
  bool pressed = false;
  void Reflect(core::Fields& fields) const override;
  std::string ReflectName() const override { return playerName; }
};

class TableTestController : public core::Behaviour, public table::TableDriver {
 public:
  static constexpr float kSnapDistance = 90;

  explicit TableTestController(ui::Canvas& canvas);
  void Update() override;
  void Reflect(core::Fields& fields) const override;

  std::optional<ui::Vec2> NameCardPoint(std::string_view player) const override;
  std::optional<ui::Vec2> SeatPoint(int seat) const override;
  std::optional<ui::Vec2> TokenPoint(std::string_view player) const override;
  ui::Vec2 UnseatPoint() const override { return {1700, 900}; }
  const core::Reflectable* SeatedPlayer(std::string_view player) const override;

 private:
  TestPlayer* PlayerNamed(std::string_view name);
  const TestSeat* NearestFreeSeat(ui::Vec2 point) const;
  void Release(ui::Vec2 point);
  void PlaceToken(TestPlayer& player);

  ui::Canvas& canvas_;
  std::vector<TestSeat> seats_;
  std::vector<TestPlayer> players_;
  TestPlayer* dragged_ = nullptr;
  bool fromCard_ = false;
};

void BuildTableTestScene(core::Scene& scene, const std::filesystem::path& layout);

}  // namespace ww::scenes
