// The cards on the table and their word plates, laid out again whenever a frame ends with the
// seating, or the view the tokens are in, changed.
#include "local_game/snap_point.h"
#include "table/spawn_player.h"
#include "table/table_layout.h"

namespace ww::table {

void SpawnPlayer::LayOutSeatedTokens() {
  std::vector<local_game::Player*> seated;
  std::vector<ui::Vec2> middles;
  for (local_game::Player* player : gameplayManager->players) {
    // A token in the magnified row, or on its way to another seat, keeps its place.
    if (!player->currentSeat || player->token().parent() != playersParent) continue;
    seated.push_back(player);
    middles.push_back(player->currentSeat->position);
  }
  const TableLayout layout = LayOutTable(middles);
  const float scale = layout.cardScale;
  for (std::size_t i = 0; i < seated.size(); ++i) {
    seated[i]->token().rect.scale = {scale, scale};
    ui::Widget* plate = seated[i]->words;
    if (!plate) continue;
    // The plate is inside the card, so its place and size are in the card's scaled units.
    plate->rect.anchor = plate->rect.pivot = {0.5f, 0.5f};
    plate->rect.position = layout.plates[i].offset * (1 / scale);
    plate->rect.size = layout.plates[i].size * (1 / scale);
  }
}

namespace {

// The shown parts of a seat on the table: the card and everything on it or beside it.
void AddShownParts(const ui::Widget& widget, std::vector<const ui::Widget*>& parts) {
  if (!widget.activeSelf) return;
  parts.push_back(&widget);
  for (const auto& child : widget.children()) AddShownParts(*child, parts);
}

}  // namespace

std::string SpawnPlayer::CoveredSeats() const {
  std::vector<std::vector<const ui::Widget*>> seats;
  for (const local_game::Player* player : gameplayManager->players) {
    if (player->token().parent() != playersParent || !player->token().ActiveInHierarchy()) continue;
    AddShownParts(player->token(), seats.emplace_back());
  }
  std::string covered;
  for (std::size_t one = 0; one < seats.size(); ++one) {
    for (std::size_t other = one + 1; other < seats.size(); ++other) {
      for (const ui::Widget* part : seats[one]) {
        for (const ui::Widget* below : seats[other]) {
          if (!part->CanvasBounds().Intersects(below->CanvasBounds())) continue;
          covered += (covered.empty() ? "" : "\n") + part->name() + " covers " + below->name();
        }
      }
    }
  }
  return covered;
}

}  // namespace ww::table
