// A name card of the seating list: one library player who can be dragged onto a seat.
#pragma once

#include <memory>
#include <string>

#include "platform/core/reflect.h"
#include "platform/ui/widgets.h"

namespace ww::roster {

struct PlayerToSpawn;

// The seating controller, which takes every card and unseats a card's player on request.
class NameCardHolder {
 public:
  virtual ~NameCardHolder() = default;
  virtual void AddCard(std::unique_ptr<PlayerToSpawn> card) = 0;
  virtual void RemovePlayer(PlayerToSpawn& card) = 0;
};

struct PlayerToSpawn : core::Reflectable {
  static constexpr ui::Vec2 kFreePlate{120, 120};
  static constexpr ui::Vec2 kSeatedPlate{120, 30};

  // The card's parts are found inside it by name: "{part}:{key}" for the overlay, the remove
  // control, the plate, the photo, the initial and the name label.
  PlayerToSpawn(ui::Button& card, std::string name, const std::string& key);

  // A seated card no longer drags out; it shows its overlay and the remove control.
  void MarkSeated(bool seated);
  bool seated() const { return !card.interactable; }
  // The photo, or the card's colour with the first letter of the name when there is none.
  void SetPicture(std::shared_ptr<const ui::Picture> photo);
  // The remove control's action, handed to the seating controller.
  void RemovePlayer();

  void Reflect(core::Fields& fields) const override;
  std::string ReflectName() const override { return card.name(); }

  std::string playerName;  // the library name in upper case
  NameCardHolder* spawnPlayer = nullptr;
  ui::Button& card;
  ui::Widget* overlay = nullptr;
  ui::Button* removeControl = nullptr;
  ui::Widget* plate = nullptr;
  ui::Image* photo = nullptr;
  ui::Label* initial = nullptr;
  std::shared_ptr<const ui::Picture> picture;
};

}  // namespace ww::roster
