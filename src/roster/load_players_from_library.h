// The seating list of the setup screen: one name card per stored library player, with the photo
// from the process-wide cache; the list grows one row for every two cards past eight.
#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/ui/canvas.h"
#include "roster/player_images.h"
#include "roster/player_to_spawn.h"

namespace ww::roster {

class LoadPlayersFromLibrary : public core::Behaviour {
 public:
  static constexpr int kCardsInView = 8;
  static constexpr int kColumns = 2;
  static constexpr float kRowHeight = 140;
  static constexpr float kGrowthPerCard = 70;

  explicit LoadPlayersFromLibrary(ui::Canvas& canvas);

  void Start() override;
  void Reflect(core::Fields& fields) const override;

  void LoadPlayers();
  // Adds the card of the slot the add screen has just stored.
  void AddPlayer();

  std::vector<std::string> playerNames;
  std::vector<std::string> playerPictures;
  int totalPlayers = 0;
  PlayerImages* playerImages = nullptr;
  NameCardHolder* spawnPlayer = nullptr;

 private:
  void CreateCard(std::size_t slot);
  void FitListHeight();

  ui::Canvas& canvas_;
  ui::Widget& content_;
  float baseHeight_;
  int cards_ = 0;
};

}  // namespace ww::roster
