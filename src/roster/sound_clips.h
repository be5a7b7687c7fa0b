// Sound clips from WAV bytes: the players' death sounds in the data directory and the game's own
// sounds among the assets.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/services/audio.h"

namespace ww::roster {

// Null when the bytes are no 16-bit PCM WAV.
std::shared_ptr<const services::AudioClip> ClipFromWav(std::string_view bytes, std::string name);

}  // namespace ww::roster
