// Puts every headless backend on an App, as the scenario runner and the tests need them.
#pragma once

#include <filesystem>

#include "platform/core/app.h"

namespace ww::headless {

// Storage, Prefs and the device identifier live in dataRoot (created when missing, and cleared of
// the temporary files that writes interrupted more than a minute ago left there); device, browser,
// audio, keyboard, camera, image picker and microphone are the scripted ones. Replaces any
// backends already registered.
void InstallHeadlessServices(core::App& app, const std::filesystem::path& dataRoot);

}  // namespace ww::headless
