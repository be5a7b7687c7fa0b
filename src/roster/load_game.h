// The hand-over from the menu's load buttons to the local game: whether to load a saved game and
// which slot. One instance lives for the whole process, under the object name "LoadGame".
#pragma once

#include "platform/core/behaviour.h"

namespace ww::roster {

class LoadGame : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "LoadGame";

  // The first instance stays for the process; a later one (the menu scene opened again) goes.
  void Awake() override { KeepForProcess(); }

  bool load = false;
  bool autosave = false;  // true: the autosave slot, false: the hand-saved one

  // Ask for the hand-saved or the autosave slot and open the local game, which restores it.
  void LoadSave();
  void LoadAutosave();

  void Reflect(core::Fields& fields) const override;
};

}  // namespace ww::roster
