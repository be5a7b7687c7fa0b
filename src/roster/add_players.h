// The add screen of the main menu and the name and photo controls it lends the library's edit
// screen: the working name, the photo from the image picker or the in-app camera, and saving a
// new player into the next slot.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/canvas.h"
#include "roster/add_screen.h"

namespace ww::roster {

class PlayerLibrary;
class RecordDeathSound;

class AddPlayers : public AddScreen {
 public:
  static constexpr const char* kObjectName = "AddPlayers";

  AddPlayers(ui::Canvas& canvas, PlayerLibrary& playerLibrary, RecordDeathSound& recordDeathSound);

  void Awake() override;
  void Start() override;
  // Mirrors the live view for the front camera, follows the feed, and shows a name field's
  // placeholder only while the field is empty.
  void Update() override;

  void AddPlayerButton();
  void AddPlayerBackButton();
  // Change actions of the add and the edit screen's name fields.
  void PlayerName();
  void PlayerNameEdit();
  void SavePlayer();
  void OpenCamera();
  void SwitchCameraButton();
  // The in-app shot, taken at the end of the frame: the centred square of the frame.
  void TakePhotoButton();

 protected:
  void ShowPreview(const std::shared_ptr<const ui::Picture>& shown) override;

 private:
  PlayerLibrary& playerLibrary_;
  RecordDeathSound& recordDeathSound_;
  ui::Panel& addPlayerScreen_;
  ui::Panel& editPlayerScreen_;
  ui::InputField& playerName_;
  ui::InputField& playerNameEdit_;
  ui::Image& image_;
  ui::Image& editImage_;
  ui::Image& emptyImage_;
};

}  // namespace ww::roster
