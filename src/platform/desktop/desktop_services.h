// Puts the desktop backend of every service interface on one App.
#pragma once

#include <filesystem>

#include "platform/core/app.h"

namespace ww::desktop {

// Storage and preferences are the file-backed ones of the headless backend, kept in dataRoot
// (created when missing); device, browser, audio, keyboard, camera (V4L2), microphone and image
// picker are the desktop's own, and HTTP is the engine's libcurl client.
void InstallDesktopServices(core::App& app, const std::filesystem::path& dataRoot);

}  // namespace ww::desktop
