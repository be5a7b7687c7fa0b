// The add screen of the main menu and the name and photo controls it lends the library's edit
// screen: the working name, the chosen photo's bytes, and saving a new player into the next slot.
// The camera, the gallery and the recording button join it later; until then no photo is chosen
// here and photoPath stays empty.
#pragma once

#include <memory>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/ui/canvas.h"

namespace ww::roster {

class PlayerLibrary;
class RecordDeathSound;

class AddPlayers : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "AddPlayers";

  AddPlayers(ui::Canvas& canvas, PlayerLibrary& playerLibrary, RecordDeathSound& recordDeathSound);

  void Awake() override;
  // Shows a name field's placeholder label only while the field is empty.
  void Update() override;

  void AddPlayerButton();
  void AddPlayerBackButton();
  // Change actions of the add and the edit screen's name fields.
  void PlayerName();
  void PlayerNameEdit();
  void SavePlayer();

  std::string nameOfPlayer;
  // Empty while no new photo was chosen since the screen was last cleared.
  std::string photoPath;
  std::string imageBytes;                      // JPEG
  std::shared_ptr<const ui::Picture> picture;  // the chosen photo, decoded

  void Reflect(core::Fields& fields) const override;

 private:
  std::string PhotoValue();
  void StoreNewSlot(const std::string& pictureValue);

  ui::Canvas& canvas_;
  PlayerLibrary& playerLibrary_;
  RecordDeathSound& recordDeathSound_;
  ui::Panel& addPlayerScreen_;
  ui::Panel& editPlayerScreen_;
  ui::InputField& playerName_;
  ui::InputField& playerNameEdit_;
  ui::Image& editImage_;
  ui::Image& emptyImage_;
};

}  // namespace ww::roster
