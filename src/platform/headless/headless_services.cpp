// Registers the headless backend of every service interface on one App.
#include "platform/headless/headless_services.h"

#include <memory>

#include "platform/headless/file_prefs.h"
#include "platform/headless/file_storage.h"
#include "platform/headless/recording_browser.h"
#include "platform/headless/scripted_camera.h"
#include "platform/headless/scripted_device.h"
#include "platform/headless/scripted_image_picker.h"
#include "platform/headless/scripted_keyboard.h"
#include "platform/headless/silent_audio.h"
#include "platform/headless/synthetic_microphone.h"
#include "platform/services/file_io.h"

namespace ww::headless {
namespace {

// A write killed before its rename leaves its temporary file, which nothing else ever removes.
constexpr std::chrono::seconds kStaleTemporary{60};

// Logs only when the count is above zero, so a start with nothing to clear stays silent. Files
// younger than kStaleTemporary are left alone, since a write still in progress may own them.
void RemoveStaleTemporaries(const std::filesystem::path& root, const core::Log& log) {
  if (const std::size_t removed = services::RemoveStaleTemporaries(root, kStaleTemporary)) {
    log.Line("removed " + std::to_string(removed) + " temporary files of interrupted writes");
  }
}

}  // namespace

// Storage is registered first because the steps after it need its root: the cleanup runs on that
// folder before FilePrefs and ScriptedDevice are built on it. The device, camera, image picker and
// microphone keep a reference to app.log(), so that log must outlive them.
void InstallHeadlessServices(core::App& app, const std::filesystem::path& dataRoot) {
  auto& services = app.services();
  auto& storage = services.Set<services::Storage>(std::make_unique<FileStorage>(dataRoot));
  // From here on storage.root() is used instead of dataRoot: it is absolute, so a later change of
  // the working directory cannot split the data between two folders.
  RemoveStaleTemporaries(storage.root(), app.log());
  services.Set<services::Prefs>(std::make_unique<FilePrefs>(storage.root(), app.log()));
  services.Set<services::Device>(std::make_unique<ScriptedDevice>(storage.root(), app.log()));
  services.Set<services::Browser>(std::make_unique<RecordingBrowser>());
  services.Set<services::Audio>(std::make_unique<SilentAudio>());
  services.Set<services::Keyboard>(std::make_unique<ScriptedKeyboard>());
  services.Set<services::Camera>(std::make_unique<ScriptedCamera>(app.log()));
  services.Set<services::ImagePicker>(std::make_unique<ScriptedImagePicker>(app.log()));
  services.Set<services::Microphone>(std::make_unique<SyntheticMicrophone>(app.log()));
}

}  // namespace ww::headless
