// The local game's add screen on the setup screen: a new library player, with name, photo and
// death sound, who joins the seating list at once without leaving the table.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/canvas.h"
#include "roster/add_screen.h"

namespace ww::roster {

class LoadPlayersFromLibrary;
class RecordDeathSound;

class AddPlayerFromGame : public AddScreen {
 public:
  static constexpr const char* kObjectName = "AddPlayerFromGame";
  static constexpr double kMessageSeconds = 5;

  AddPlayerFromGame(ui::Canvas& canvas, LoadPlayersFromLibrary& loadPlayersFromLibrary,
                    RecordDeathSound& recordDeathSound);

  void Awake() override;
  void Start() override;
  // Shows the feed while the camera panel is open.
  void Update() override;

  void AddPlayerButton();
  void AddPlayerBackButton();
  void PlayerName();
  void SavePlayer();
  void OpenCamera();
  void SwitchCameraButton();
  void CameraBackButton() override;
  // The in-app shot, at once: the square of the screen's middle. The feed keeps running.
  void TakePhoto();

  // The camera panel is open.
  bool streamCamera = false;

  void Reflect(core::Fields& fields) const override;

 protected:
  void ShowPreview(const std::shared_ptr<const ui::Picture>& shown) override;

 private:
  core::Sequence PlayerExists();

  LoadPlayersFromLibrary& loadPlayersFromLibrary_;
  RecordDeathSound& recordDeathSound_;
  ui::Panel& addPlayerScreen_;
  ui::InputField& playerName_;
  ui::Image& image_;
  ui::Image& emptyImage_;
  ui::Label& playerExistsText_;
};

}  // namespace ww::roster
