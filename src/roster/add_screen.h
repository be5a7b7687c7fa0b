// What the two add screens share: the working name, the chosen photo (from the image picker, a
// picture file or the in-app camera) and the camera panel with its live view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/codec/image.h"
#include "platform/core/behaviour.h"
#include "platform/services/camera.h"
#include "platform/services/http.h"
#include "platform/services/image_picker.h"
#include "platform/ui/canvas.h"

namespace ww::roster {

class PlayerImages;

class AddScreen : public core::Behaviour {
 public:
  static constexpr int kCameraFramesPerSecond = 15;
  static constexpr int kJpegQuality = 75;
  static constexpr double kMessageSeconds = 3;
  // Every in-app shot is written here before it is loaded like a picked file.
  static constexpr const char* kShotFile = "current.jpg";
  static constexpr const char* kShotPhotoPath = "picture";
  // The screen the feed is asked to fill: the game's reference canvas, which every window shows.
  static constexpr int kScreenWidth = static_cast<int>(ui::kCanvasWidth);
  static constexpr int kScreenHeight = static_cast<int>(ui::kCanvasHeight);

  void AddPhotoFromCamera();
  void AddPhotoFromGallery();
  virtual void CameraBackButton();
  // Decodes a picture file into the previews and, re-encoded as JPEG, into imageBytes. A file that
  // cannot be read or is not a picture leaves no photo chosen and shows why for a few seconds.
  core::Sequence LoadImage(std::string path);
  // No photo chosen any more: path, bytes and picture cleared and the previews blank.
  void ClearPhoto();

  std::string nameOfPlayer;
  // Empty while no new photo was chosen since the screen was last cleared; kShotPhotoPath after
  // an in-app shot, else the path the picker returned.
  std::string photoPath;
  std::string imageBytes;                      // JPEG
  std::shared_ptr<const ui::Picture> picture;  // the chosen photo, decoded
  bool frontCamera = false;
  float aspectRatio = 0;  // of the live view: the feed's width / height

  void OnDestroy() override;
  void Reflect(core::Fields& fields) const override;

 protected:
  // The screen's widgets are those of `screen`, so that another screen's buttons of the same names
  // stay unbound; takePhotoButton: the panel's shutter, which works only while the feed runs.
  AddScreen(ui::Canvas& canvas, ui::WidgetScope screen, std::string_view takePhotoButton);

  void BindPhotoButtons();
  // Starts the chosen camera (device 1 front, 0 back) at width × height; a device missing from
  // the list falls back to the first one there is.
  void StartFeed(int width, int height);
  void StopFeed();
  // The main menu's camera panel: the camera chosen by "frontCamera" (stored as 0 when absent),
  // switching remembered there, the live view mirrored for the front camera, and the centred square
  // of the frame as the shot, kept in `file` with photoPath set to `shownPath`.
  void ReadStoredCamera();
  void OpenStoredCamera();
  void SwitchStoredCamera();
  void FollowStoredCamera();
  core::Sequence TakeCentredShot(std::string file, std::string shownPath);
  // Puts the newest frame into the live view and says so when the feed has stopped.
  void ShowFeed();
  // The newest frame while the feed runs, else null (logged): a camera that went away gives none.
  std::shared_ptr<const services::CameraFrame> LiveFrame() const;
  // A shot becomes the chosen photo: JPEG bytes, written to `file` and loaded from there, with
  // photoPath set to `shownPath`.
  void KeepShot(const codec::Image& square, const std::string& file = kShotFile,
                const std::string& shownPath = kShotPhotoPath);
  // Writes imageBytes to the photo file of nameOfPlayer; its full path, or "" without a photo.
  std::string StorePhoto();
  // The library's slot keys of nameOfPlayer, and "totalPlayers" = slot.
  void StoreSlot(int slot, const std::string& pictureValue);
  // Shows the chosen photo, or the blank preview for null, on the screen's previews.
  virtual void ShowPreview(const std::shared_ptr<const ui::Picture>& shown) = 0;
  // One preview: the photo untinted, or for null the blank image's look.
  static void ShowOn(ui::Image& target, const ui::Image& blank,
                     const std::shared_ptr<const ui::Picture>& shown);
  PlayerImages* playerImages() const { return playerImages_; }
  // Finds the photo cache, and hides the buttons of a camera application the device lacks.
  void FindServices();

  ui::Canvas& canvas_;
  ui::WidgetScope screen_;
  ui::Panel& kamera_;
  ui::Image& cameraStream_;

 private:
  core::Sequence PickPhoto(services::ImageSource source);
  core::Sequence ShowLoadMessage(std::string text);
  void FitView(const services::CameraFrame& frame);

  ui::Button& takePhotoButton_;
  ui::Label& loadingImageText_;
  ui::Label& cameraMessageText_;
  std::string loadingText_;
  int messages_ = 0;  // shown in the loading label now
  PlayerImages* playerImages_ = nullptr;
  services::HttpHandle request_;
  std::uint64_t shownFrame_ = 0;
  std::uint64_t loads_ = 0;
};

}  // namespace ww::roster
