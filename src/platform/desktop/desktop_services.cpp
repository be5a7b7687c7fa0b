// The keyboard's text input and clipboard go through SDL.
#include "platform/desktop/desktop_services.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "platform/desktop/audio_driver.h"
#include "platform/desktop/desktop_device.h"
#include "platform/desktop/desktop_keyboard.h"
#include "platform/desktop/picture_browser.h"
#include "platform/desktop/sdl_audio.h"
#include "platform/desktop/sdl_microphone.h"
#include "platform/desktop/v4l2_camera.h"
#include "platform/desktop/xdg_browser.h"
#include "platform/headless/file_storage.h"
#include "platform/headless/headless_services.h"
#include "platform/net/curl_http_client.h"

namespace ww::desktop {
namespace {

DesktopKeyboard::Hooks SdlKeyboardHooks() {
  DesktopKeyboard::Hooks hooks;
  hooks.textInput = [](bool on) {
    if (on) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  };
  hooks.readClipboard = [] {
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    // SDL allocated this text, so SDL must free it, after the copy is made.
    SDL_free(text);
    return copy;
  };
  hooks.writeClipboard = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
  return hooks;
}

}  // namespace

// Sets up the headless services first and then replaces some of them by interface type, so those
// not named below, such as the storage, stay headless. The order matters: a headless service set
// afterwards would replace its desktop counterpart.
void InstallDesktopServices(core::App& app, const std::filesystem::path& dataRoot) {
  headless::InstallHeadlessServices(app, dataRoot);
  auto& services = app.services();
  // The storage knows the folder it made, which the identifier lives in.
  const auto* storage = dynamic_cast<const headless::FileStorage*>(services.Find<services::Storage>());
  // If the storage is missing or of another kind, the cast gives null and the device falls back to
  // dataRoot. The device keeps a reference to the log, which must therefore outlive it.
  services.Set<services::Device>(
      std::make_unique<DesktopDevice>(storage ? storage->root() : dataRoot, app.log()));
  services.Set<services::Browser>(std::make_unique<XdgBrowser>(app.log()));
  // Comes before SdlAudio is made, so that the driver hint is in place before the audio backend
  // can start SDL's audio.
  SelectAudioDriver(app.log());
  services.Set<services::Audio>(std::make_unique<SdlAudio>(app.log()));
  services.Set<services::Keyboard>(std::make_unique<DesktopKeyboard>(SdlKeyboardHooks()));
  services.Set<services::Http>(std::make_unique<net::CurlHttpClient>());
  services.Set<services::Camera>(std::make_unique<V4l2Camera>(app.log()));
  services.Set<services::Microphone>(std::make_unique<SdlMicrophone>(app.log()));
  // The environment lookup is passed as a function, as for the audio driver.
  services.Set<services::ImagePicker>(std::make_unique<PictureBrowser>(
      app, PicturesFolder([](const char* name) { return std::getenv(name); })));
}

}  // namespace ww::desktop
