// Behaviour helpers that reach into the App: sequences, destruction, process-wide registration.
#include "platform/core/behaviour.h"

#include "platform/core/app.h"

namespace ww::core {

void Behaviour::Destroy() { destroyed_ = true; }

void Behaviour::StartSequence(Sequence sequence) {
  if (destroyed_) return;
  app_->scheduler().Start(std::move(sequence), this);
}

void Behaviour::StopAllSequences() { app_->scheduler().StopAll(this); }

bool Behaviour::KeepForProcess() { return app_->RegisterProcessWide(*this); }

void Behaviour::Log(std::string_view line) const { app_->log().Line(line); }

void Behaviour::Reflect(Fields& fields) const { fields.Add("name", name_).Add("enabled", enabled); }

}  // namespace ww::core
