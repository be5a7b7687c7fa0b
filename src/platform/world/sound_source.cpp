// Sound sources made by the App's audio service.
#include "platform/world/sound_source.h"

#include "platform/world/world.h"

namespace ww::world {

void SoundSource::Silence() {
  if (source_->IsPlaying() && !ActiveAndEnabled()) source_->Stop();
}

void SoundSource::Join(World& world) {
  source_ = world.NewAudioSource();
  world.Enlist(*this);
}

}  // namespace ww::world
