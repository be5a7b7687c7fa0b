// The seat file at the table: written when a game starts, read when the setup screen opens.
#include <algorithm>
#include <limits>

#include "platform/core/app.h"
#include "platform/services/storage.h"
#include "table/seat_file.h"
#include "table/spawn_player.h"

namespace ww::table {

void SpawnPlayer::SavePositions() {
  std::vector<SeatEntry> entries;
  for (const local_game::Player* token : gameplayManager->players) {
    if (token->currentSeat) entries.push_back({token->state().playerName, token->currentSeat->seatNum});
  }
  if (!app().Get<services::Storage>().Write(kSeatFileName, WriteSeatFile(entries))) {
    Log(std::string("cannot write ") + kSeatFileName);
  }
}

// What the file names and the table can seat is seated; the rest goes into one log line.
void SpawnPlayer::LoadPositions() {
  const auto text = app().Get<services::Storage>().Read(kSeatFileName);
  if (!text || text->empty()) return;
  SeatFile file = ReadSeatFile(*text);
  for (const SeatEntry& entry : file.entries) {
    roster::PlayerToSpawn* card = FreeCardNamed(entry.name);
    if (!card) {
      file.problems.push_back(entry.name + " has no free name card");
      continue;
    }
    local_game::SnapPoint* seat = &snapPoints[static_cast<std::size_t>(entry.seat - 1)];
    // A seat named twice: the later player takes the free seat nearest to it.
    if (seat->used) seat = NearestFreeSeat(seat->position);
    if (!seat) {
      file.problems.push_back(entry.name + " finds no free seat");
      continue;
    }
    SeatFromFile(*card, *seat);
  }
  if (!file.problems.empty()) Log(SeatFileProblemsLine(file.problems));
}

void SpawnPlayer::SeatFromFile(roster::PlayerToSpawn& card, local_game::SnapPoint& seat) {
  local_game::Player& token = CreateToken(card);
  SeatOn(token, seat);
  card.MarkSeated(true);
  gameplayManager->SeatPlayer(token);
}

// The nearest free seat wins, even with a taken one nearer; on an exact tie the later seat.
local_game::SnapPoint* SpawnPlayer::NearestFreeSeat(ui::Vec2 position) {
  local_game::SnapPoint* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (local_game::SnapPoint& seat : snapPoints) {
    const float distance = ui::Length(seat.position - position);
    if (!seat.used && distance <= best) {
      best = distance;
      nearest = &seat;
    }
  }
  return nearest;
}

}  // namespace ww::table
