// Saved games of the local game, as the behaviour "SaveLoad": writes the controller's and every
// player record's state to a slot, and restores a chosen slot on top of the seat file's seating.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "roster/load_game.h"
#include "roster/save_slot.h"
#include "rules/game_state.h"

namespace ww::local_game {

class GameplayManager;
class Player;

class SaveLoad : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "SaveLoad";

  explicit SaveLoad(GameplayManager& manager);

  void Start() override;
  void Reflect(core::Fields& fields) const override;

  // Writes the game to the save slot (false) at once, replacing it whole; false when the slot could
  // not be written (a full disk), the slot saved before then being left as it was. The autosave
  // slot (true) is written once at the end of the frame, with the state the frame's last step left
  // (a frame often runs several steps that each ask for it), before the scene can close; asked for
  // between frames, at once. Its failure is only logged, so the call answers true for it.
  bool SaveData(bool autosave);

  // The slot LoadGame names, read and checked against the seated players before anything is
  // started. Null, with the text-table field of the reason in `refusal`, when it cannot be loaded.
  std::optional<roster::Slot> ReadChosenSlot(std::string& refusal);
  // Applies a checked slot to the started game, then lets the controller size its common word.
  void LoadData(const roster::Slot& slot);

  GameplayManager* gameplayManager;
  roster::LoadGame* loadGame = nullptr;

 private:
  bool Write(bool autosave);
  void WriteDueAutosave();
  const roster::Slot& Capture();
  // Why the slot cannot belong to any game, or empty.
  std::string Implausible(const roster::Slot& slot) const;
  // Why the slot does not belong to the seated players, or empty.
  std::string Mismatch(const roster::Slot& slot) const;
  void ApplyPlayer(Player& player, const roster::SlotPlayer& saved);
  void ApplyController(const roster::SlotController& saved);
  void RestorePhase(const roster::SlotController& saved);
  bool Shown(std::string_view panel) const;
  void RestoreWords();
  void RestoreWords(Player& player);
  void RestoreTeamRecognition();
  void RestoreFunniestCount();
  void ShowChoiceMarkers();

  bool autosaveDue_ = false;
  roster::Slot captured_;
};

// The names of the controller's elements a slot keeps, in slot order; a new one goes at the end.
const std::vector<const char*>& SavedControllerElementNames();

}  // namespace ww::local_game
