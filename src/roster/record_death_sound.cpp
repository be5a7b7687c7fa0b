// Writing the held death sound as a 16-bit PCM WAV file.
#include "roster/record_death_sound.h"

#include "platform/codec/wav.h"
#include "platform/core/app.h"
#include "platform/services/storage.h"
#include "roster/player_files.h"

namespace ww::roster {

void RecordDeathSound::SaveSound() {
  if (!deathSound) return;
  const std::string bytes =
      codec::EncodeWav({deathSound->channels, deathSound->sampleRate, deathSound->samples});
  const std::string file = SoundFileName(playerName);
  if (bytes.empty() || !app().Get<services::Storage>().Write(file, bytes)) {
    Log("cannot write the death sound " + file);
  }
}

void RecordDeathSound::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("playerName", playerName).Add("hasDeathSound", deathSound != nullptr);
  fields.Add("deathSoundSeconds", deathSound ? deathSound->Length() : 0.0);
}

}  // namespace ww::roster
