// The record's derived rates and the fields scripts read.
#include "accounts/lobby_player.h"

namespace ww::accounts {

void LobbyPlayer::CalculateRates() {
  if (gamesPlayed <= 0) {
    winRate = dcRate = 0;
    return;
  }
  // 64-bit products: a counter near its limit times 100 would overflow 32 bits.
  winRate = static_cast<std::int32_t>(std::int64_t{gamesWon} * 100 / gamesPlayed);
  dcRate = static_cast<std::int32_t>(std::int64_t{gamesAbandoned} * 100 / gamesPlayed);
}

void LobbyPlayer::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("user_id", user_id)
      .Add("avatarName", avatarName)
      .Add("hasOwnPicture", avatarPicture != nullptr)
      .Add("pictureWidth", avatarPicture ? avatarPicture->width : 0)
      .Add("hasDeathSound", avatarDeathSound != nullptr)
      .Add("gamesPlayed", gamesPlayed)
      .Add("gamesWon", gamesWon)
      .Add("gamesAbandoned", gamesAbandoned)
      .Add("winRate", winRate)
      .Add("dcRate", dcRate)
      .Add("reportRate", reportRate);
}

}  // namespace ww::accounts
