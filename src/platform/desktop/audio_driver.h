// Chooses SDL's audio driver before its audio starts. On a machine with neither a sound server nor
// a sound card SDL would try ALSA, whose library prints its own errors to the terminal; the dummy
// driver is chosen instead, with one line of our own that says so.
#pragma once

#include <functional>

#include "platform/core/log.h"

namespace ww::desktop {

struct AudioEnvironment {
  bool driverGiven = false;  // SDL_AUDIODRIVER names one: the user's choice stands
  bool soundServer = false;  // a PulseAudio or PipeWire socket, or PULSE_SERVER
  bool soundCard = false;    // a PCM device under /dev/snd
};

using EnvironmentLookup = std::function<const char*(const char*)>;

// What this machine has, read from the environment and the device and runtime folders.
AudioEnvironment ReadAudioEnvironment(const EnvironmentLookup& environment);

// The driver to ask SDL for, or nullptr to let SDL choose.
const char* ChooseAudioDriver(const AudioEnvironment& environment);

// Sets SDL's driver hint from this machine's environment; logs one line when there is no sound.
void SelectAudioDriver(const core::Log& log);

}  // namespace ww::desktop
