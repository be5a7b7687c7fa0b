// A sound source on a node: it plays clips through the App's audio service, and falls silent
// when switched off or when its node goes inactive.
#pragma once

#include <memory>

#include "platform/services/audio.h"
#include "platform/world/component.h"

namespace ww::world {

class SoundSource : public Component {
 public:
  services::AudioSource& source() const { return *source_; }
  const std::shared_ptr<services::AudioSource>& shared() const { return source_; }

  // Stops a source that plays while it does not take part.
  void Silence();

  // The source's fields: clip, playing, time, loop, volume, plays.
  void ReflectOwn(core::Fields& fields) const override { source_->Reflect(fields); }

 protected:
  void Join(World& world) override;

 private:
  std::shared_ptr<services::AudioSource> source_;
};

}  // namespace ww::world
