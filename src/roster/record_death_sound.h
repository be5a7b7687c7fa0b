// The death-sound recorder: it holds one clip at a time, the last one recorded or loaded by the
// edit screen, and writes it under a player's name. Recording from the microphone joins it with
// the add screen's camera and gallery.
#pragma once

#include <memory>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/services/audio.h"

namespace ww::roster {

class RecordDeathSound : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "RecordDeathSound";

  // Writes the held clip to the sound file of playerName (the name-to-file rule); without a clip
  // it does nothing.
  void SaveSound();

  std::string playerName;
  std::shared_ptr<const services::AudioClip> deathSound;

  void Reflect(core::Fields& fields) const override;
};

}  // namespace ww::roster
