// The seating test table: cards snap to the nearest free seat, tokens move, leave or get tapped.
#include "scenes/table_test_scene.h"

#include <cmath>
#include <numbers>

#include "platform/core/scene.h"

namespace ww::scenes {
namespace {

constexpr ui::Vec2 kTableCenter{1100, 540};
constexpr float kTableRadius = 380;

// Seats count from 1, in sixteenths of a turn. Seat 1 lies at (1100, 160), seat 5 a quarter turn
// on at (1480, 540) and seat 9 at (1100, 920).
ui::Vec2 SeatPosition(int index) {
  const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(index - 1) / 16;
  return {kTableCenter.x + kTableRadius * std::sin(angle), kTableCenter.y - kTableRadius * std::cos(angle)};
}

}  // namespace

void TestPlayer::Reflect(core::Fields& fields) const {
  fields.Add("playerName", playerName)
      .Add("currentSeat", currentSeat)
      .Add("taps", taps)
      .Add("pressed", pressed);
}

TableTestController::TableTestController(ui::Canvas& canvas) : canvas_(canvas) {
  for (int index = 1; index <= 16; ++index) {
    // A player's currentSeat points into seats_, so the seats must stay where they are once the
    // constructor is done.
    seats_.emplace_back().index = index;
    auto& marker = canvas_.Instantiate("seat", canvas_.Require<ui::Panel>("table"), std::to_string(index));
    marker.rect.position = SeatPosition(index);
  }
  for (const char* name : {"ANA", "BELA", "CILI"}) players_.emplace_back().playerName = name;
  // The handlers keep references to the elements of players_, so all players are added before this
  // loop and none may be moved or removed later.
  for (auto& player : players_) {
    auto& card = canvas_.Require<ui::Button>("card:" + player.playerName);
    card.onPointerDown.push_back([this, &player](const ui::PointerEvent&) {
      dragged_ = &player;
      fromCard_ = true;
    });
    auto& token = canvas_.Require<ui::Button>("token:" + player.playerName);
    token.onPointerDown.push_back([this, &player](const ui::PointerEvent&) {
      dragged_ = &player;
      // Release needs to know where the drag began: a token dropped away from the seats leaves the
      // table, while a card dropped there changes nothing.
      fromCard_ = false;
      player.pressed = true;
    });
  }
}

void TableTestController::Update() {
  const ui::PointerState& pointer = canvas_.pointer();
  // Watches the pointer itself and not a button, so a drag ends wherever the pointer is let go.
  if (pointer.releasedThisFrame && dragged_) Release(pointer.position);
}

void TableTestController::Release(ui::Vec2 point) {
  // Clears the drag at once, so the early return below cannot leave a player held.
  TestPlayer& player = *std::exchange(dragged_, nullptr);
  player.pressed = false;
  // A token let go within one unit of its seat's centre counts as a tap. This has to come before
  // the seat search, which treats the player's own seat as taken and would move him to another
  // seat or off the table.
  if (!fromCard_ && player.currentSeat && ui::Length(point - SeatPosition(player.currentSeat->index)) < 1) {
    ++player.taps;
    return;
  }
  const TestSeat* seat = NearestFreeSeat(point);
  // With no free seat in reach, a token's player loses his seat and a card's player keeps what he
  // had.
  if (seat || !fromCard_) player.currentSeat = seat;
  PlaceToken(player);
}

void TableTestController::PlaceToken(TestPlayer& player) {
  auto& token = canvas_.Require<ui::Button>("token:" + player.playerName);
  token.SetActive(player.currentSeat != nullptr);
  if (player.currentSeat) token.rect.position = SeatPosition(player.currentSeat->index);
}

const TestSeat* TableTestController::NearestFreeSeat(ui::Vec2 point) const {
  const TestSeat* nearest = nullptr;
  // Starting from the snap distance rules out seats that far away or farther. Of two equally near
  // seats the lower number wins, because only a smaller distance replaces the best.
  float best = kSnapDistance;
  for (const auto& seat : seats_) {
    const bool taken =
        std::any_of(players_.begin(), players_.end(), [&](const auto& p) { return p.currentSeat == &seat; });
    const float distance = ui::Length(point - SeatPosition(seat.index));
    if (!taken && distance < best) {
      best = distance;
      nearest = &seat;
    }
  }
  return nearest;
}

std::optional<ui::Vec2> TableTestController::NameCardPoint(std::string_view player) const {
  const auto* card = canvas_.Find("card:" + std::string(player));
  return card && card->ActiveInHierarchy() ? std::optional(card->WorldCenter()) : std::nullopt;
}

std::optional<ui::Vec2> TableTestController::SeatPoint(int seat) const {
  if (seat < 1 || seat > 16) return std::nullopt;
  return SeatPosition(seat);
}

std::optional<ui::Vec2> TableTestController::TokenPoint(std::string_view player) const {
  // A null from SeatedPlayer stays null through the cast, and any player it does return has a
  // seat, so currentSeat can be read without a further test.
  const auto* seated = dynamic_cast<const TestPlayer*>(SeatedPlayer(player));
  return seated ? std::optional(SeatPosition(seated->currentSeat->index)) : std::nullopt;
}

const core::Reflectable* TableTestController::SeatedPlayer(std::string_view player) const {
  for (const auto& candidate : players_) {
    if (candidate.playerName == player && candidate.currentSeat) return &candidate;
  }
  return nullptr;
}

void TableTestController::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  std::vector<const TestPlayer*> seated;
  for (const auto& player : players_) {
    if (player.currentSeat) seated.push_back(&player);
  }
  fields.Add("seatedPlayers", seated);
}

void BuildTableTestScene(core::Scene& scene, const std::filesystem::path& layout) {
  auto& canvas = scene.Add<ui::Canvas>(ui::Canvas::kObjectName);
  // The controller's constructor already looks up the table, cards and tokens, so the layout has
  // to be loaded first.
  canvas.AddLayout(ui::Layout::Load(layout, scene.app()));
  scene.Add<TableTestController>("PlayersToSpawn", canvas);
}

}  // namespace ww::scenes
