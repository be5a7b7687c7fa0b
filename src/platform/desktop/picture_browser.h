// The desktop's image picker: an in-game browser of folders and picture files over the current
// scene, starting in the user's pictures folder. A desktop has no camera application, so a photo
// "from the camera" is chosen the same way, among the files a camera program saved.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/app.h"
#include "platform/services/image_picker.h"
#include "platform/ui/canvas.h"

namespace ww::desktop {

// The XDG pictures folder ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs),
// else ~/Pictures when it exists, else the home folder, else the root. getenv is passed in so
// that tests need not change the process's environment.
std::filesystem::path PicturesFolder(const std::function<const char*(const char*)>& getenv);

struct PictureEntry {
  std::string name;
  bool isFolder = false;

  bool operator==(const PictureEntry&) const = default;
};

// Folders, then JPEG and PNG files (by extension, any case), each sorted by name; hidden entries
// are left out, and at most kMaximumEntries are listed. An unreadable folder lists nothing.
inline constexpr std::size_t kMaximumEntries = 500;
std::vector<PictureEntry> ListPictures(const std::filesystem::path& folder);

class PictureBrowser : public services::ImagePicker {
 public:
  // The overlay lives on the scene's canvas and goes with it; the browser never outlives the App.
  PictureBrowser(core::App& app, std::filesystem::path startFolder);

  std::shared_ptr<const services::ImagePick> Open(services::ImageSource source) override;
  bool HasCameraApplication() const override { return false; }
  // Carries out what was pressed last frame; closes as cancelled when the scene changed.
  void Poll(double unscaledDeltaTime) override;

 private:
  void ShowFolder(const std::filesystem::path& folder);
  void AddEntry(ui::Widget& content, const PictureEntry& entry, float top);
  ui::Button& AddButton(ui::Widget& parent, const std::string& name, const std::string& caption,
                        ui::Vec2 position, ui::Vec2 size);
  void Close(services::ImagePick::Status status, const std::string& path);
  void RemoveOverlay();

  core::App& app_;
  std::filesystem::path folder_;
  std::shared_ptr<services::ImagePick> open_;
  ui::Canvas* canvas_ = nullptr;
  ui::Panel* overlay_ = nullptr;
  std::shared_ptr<bool> overlayShown_ = std::make_shared<bool>(false);
  std::optional<std::filesystem::path> nextFolder_;
  std::optional<std::filesystem::path> chosen_;
  bool cancel_ = false;
};

}  // namespace ww::desktop
