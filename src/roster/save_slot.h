// The saved-game slots "save.xml" and "autosave.xml": a local game in progress, as the controller
// and every player record hold it, written whole and read back by position.
//   <SaveData><Players><Player><PlayerName>ANA</PlayerName>…</Player>…</Players>
//             <GameplayManager><PlayersToKillFrom>…</PlayersToKillFrom>…</GameplayManager></SaveData>
// Flags are "True" or "False"; lists of names or numbers are joined with "," and the states of
// interface elements with "|", without escaping: a name holding "," reads back as two names.
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "rules/game_state.h"

namespace ww::roster {

// A flag as the slot holds it: a text other than "True" or "False" reads as no value, and a load
// leaves the field it belongs to as it is.
using SlotFlag = std::optional<bool>;

// What a game can reach, as far as a slot's numbers go: the table's seats and WILD teams, and a
// last day. The rules end no game by its days (a table that always ties while its WILD cannot kill
// plays on), but each day takes a round of the table; a thousand of them is past any evening, and
// far from where counting the days on could overflow.
inline constexpr int kSlotSeats = 16;
inline constexpr int kSlotTeams = 6;
inline constexpr int kSlotLastDay = 1000;

struct SlotPlayer {
  std::string playerName;
  std::string orientation;
  int cultNumber = 0;
  SlotFlag goodOrientation;
  SlotFlag alive;
  SlotFlag cultGuess;
  SlotFlag markedForKill;
  std::vector<int> cultsGuessed;
  SlotFlag suddenDeath;
  SlotFlag partnerGuessed;
  std::string playerMarkedForKill;  // empty: none
  SlotFlag marked;
  SlotFlag marked2;
  SlotFlag marked3;
  int markedByCultNum = 0;
  SlotFlag skipPlayer;
  std::vector<std::string> partnerGuesses;
  std::vector<std::string> cultGuesses;
  // One state per element of the record's interface list, in list order.
  std::vector<std::string> ui;

  bool operator==(const SlotPlayer&) const = default;
};

struct SlotController {
  // Written for whoever reads the file; a load rebuilds the list when the night needs it.
  std::vector<std::string> playersToKillFrom;
  int playerTurn = 0;
  SlotFlag correctGuess;
  int dayNum = 1;
  SlotFlag killPlayers;
  SlotFlag nightGuessBool;
  SlotFlag markForKill;
  SlotFlag day;
  SlotFlag suddenDeathBool;
  std::vector<std::string> ui;

  bool operator==(const SlotController&) const = default;
};

struct Slot {
  std::vector<SlotPlayer> players;  // in seating order
  SlotController gameplayManager;

  bool operator==(const Slot&) const = default;
};

// The numbers a field may hold, both ends included.
struct SlotRange {
  int lowest = std::numeric_limits<int>::min();
  int highest = std::numeric_limits<int>::max();
};

// How an element keeps its part of the game state: a text, a number, a flag, a flag the phase
// gives, a list of numbers, a player by his name, players by their names, or the states of the
// record's interface elements.
enum class SavedKind { Text, Number, Flag, Derived, Numbers, Name, Names, States };

// One element of a saved record: its name in the slot, the field scripts read, where it lies in the
// slot's record and in the game state, and what it may hold. The one table of each record drives
// the slot's writing and reading, the capture of the game into a slot and its restore, and what
// scripts see of the record.
template <class Record, class State>
struct SavedField {
  std::string_view element;  // of a literal, so data() ends in NUL
  std::string_view field;
  std::variant<std::string Record::*, int Record::*, SlotFlag Record::*, std::vector<int> Record::*,
               std::vector<std::string> Record::*>
      slot;
  std::variant<std::monostate, std::string State::*, int State::*, bool State::*, bool (State::*)() const,
               std::vector<int> State::*>
      state;
  SavedKind kind = SavedKind::Text;
  SlotRange range{};  // of a number, or of each number of a list
  char separator = ',';
  bool restored = true;  // false: written for whoever reads the file, rebuilt by the game
};

using PlayerField = SavedField<SlotPlayer, rules::PlayerState>;
using ControllerField = SavedField<SlotController, rules::GameState>;

// The records' tables, in the file's element order; a new field goes at the end of its record.
std::span<const PlayerField> PlayerFields();
std::span<const ControllerField> ControllerFields();

struct SlotRead {
  std::optional<Slot> slot;
  // Empty when the slot was read; otherwise why it cannot be, for the log.
  std::string error;
};

inline constexpr const char* kSaveSlotFile = "save.xml";
inline constexpr const char* kAutosaveSlotFile = "autosave.xml";
inline const char* SlotFile(bool autosave) { return autosave ? kAutosaveSlotFile : kSaveSlotFile; }

// Splits at every separator and keeps empty pieces, so "" is one empty piece and "A," two.
std::vector<std::string> SplitSlotList(std::string_view text, char separator);

std::string WriteSlot(const Slot& slot);
// A slot is refused as a whole, never half read: a text that is not XML, a root other than
// "SaveData", a missing "Players" or "GameplayManager", more players than seats, or a number that is
// not a whole decimal integer in the range of its field (a slot this game wrote always has them).
SlotRead ReadSlot(std::string_view text);

}  // namespace ww::roster
