// The online player record: identity, avatar and statistics, filled by the account screens and
// read by the lobby and the online game. One lives for the whole process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/services/audio.h"
#include "platform/ui/widgets.h"

namespace ww::accounts {

class LobbyPlayer : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "LobbyPlayer";

  // The first record registers for the process; a copy a later scene brings removes itself.
  void Awake() override { KeepForProcess(); }

  // Per cent, rounding toward zero; both 0 while no game was played.
  void CalculateRates();

  std::string user_id;
  std::string avatarName;
  // Null while the account has no picture of its own: the placeholder shows instead.
  std::shared_ptr<const ui::Picture> avatarPicture;
  std::shared_ptr<const services::AudioClip> avatarDeathSound;
  std::int32_t gamesPlayed = 0;
  std::int32_t gamesWon = 0;
  std::int32_t gamesAbandoned = 0;
  std::int32_t winRate = 0;
  std::int32_t dcRate = 0;
  std::int32_t reportRate = 0;
  // What the online game shows for a player without a picture; null is the built-in placeholder.
  std::shared_ptr<const ui::Picture> defaultAvatarPicture;

  void Reflect(core::Fields& fields) const override;
};

}  // namespace ww::accounts
