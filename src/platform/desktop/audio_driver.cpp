// SDL's audio driver from what the machine offers: a sound server, a card, or neither.
#include "platform/desktop/audio_driver.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

namespace ww::desktop {
namespace {

// A variable that is set but empty counts as not set.
bool Set(const char* value) { return value && *value; }

// Errors go into the error code instead of being thrown, so a missing or unreadable folder simply
// means no device.
bool HasPcmDevice(const std::filesystem::path& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().starts_with("pcm")) return true;
  }
  return false;
}

bool HasSoundServer(const EnvironmentLookup& environment) {
  if (Set(environment("PULSE_SERVER"))) return true;
  const char* runtime = environment("XDG_RUNTIME_DIR");
  if (!Set(runtime)) return false;
  std::error_code error;
  const std::filesystem::path folder(runtime);
  // A socket that cannot be checked counts as absent, again without throwing.
  return std::filesystem::exists(folder / "pulse" / "native", error) ||
         std::filesystem::exists(folder / "pipewire-0", error);
}

}  // namespace

AudioEnvironment ReadAudioEnvironment(const EnvironmentLookup& environment) {
  return {Set(environment("SDL_AUDIODRIVER")), HasSoundServer(environment), HasPcmDevice("/dev/snd")};
}

const char* ChooseAudioDriver(const AudioEnvironment& environment) {
  // One of the three is enough to leave the choice to SDL; the dummy driver needs all of them to
  // be false.
  if (environment.driverGiven || environment.soundServer || environment.soundCard) return nullptr;
  return "dummy";
}

void SelectAudioDriver(const core::Log& log) {
  const char* driver =
      ChooseAudioDriver(ReadAudioEnvironment([](const char* name) { return std::getenv(name); }));
  if (!driver) return;
  // SDL reads the hint when its audio starts, so this has to run before that.
  SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
  log.Line("audio: no sound card or sound server found; sounds keep time in silence");
}

}  // namespace ww::desktop
