// Writing and reading a saved-game slot: one table per record gives each element its name, its
// place and how its text is made.
#include "roster/save_slot.h"

#include <charconv>
#include <cstring>
#include <variant>

#include "platform/codec/xml.h"

namespace ww::roster {
namespace {

template <class Record>
struct Field {
  const char* element;
  std::variant<std::string Record::*, int Record::*, SlotFlag Record::*, std::vector<int> Record::*,
               std::vector<std::string> Record::*>
      member;
  char separator = ',';
};

// The element order is the file's; a new field goes at the end of its record.
const Field<SlotPlayer> kPlayerFields[] = {
    {"PlayerName", &SlotPlayer::playerName},
    {"Orientation", &SlotPlayer::orientation},
    {"CultNumber", &SlotPlayer::cultNumber},
    {"GoodOrientation", &SlotPlayer::goodOrientation},
    {"Alive", &SlotPlayer::alive},
    {"CultGuess", &SlotPlayer::cultGuess},
    {"MarkedForKill", &SlotPlayer::markedForKill},
    {"CultsGuessed", &SlotPlayer::cultsGuessed},
    {"SuddenDeath", &SlotPlayer::suddenDeath},
    {"PartnerGuessed", &SlotPlayer::partnerGuessed},
    {"PlayerMarkedForKill", &SlotPlayer::playerMarkedForKill},
    {"Marked", &SlotPlayer::marked},
    {"Marked2", &SlotPlayer::marked2},
    {"Marked3", &SlotPlayer::marked3},
    {"MarkedByCultNum", &SlotPlayer::markedByCultNum},
    {"SkipPlayer", &SlotPlayer::skipPlayer},
    {"PartnerGuesses", &SlotPlayer::partnerGuesses},
    {"CultGuesses", &SlotPlayer::cultGuesses},
    {"PlayerUI", &SlotPlayer::ui, '|'},
};

const Field<SlotController> kControllerFields[] = {
    {"PlayersToKillFrom", &SlotController::playersToKillFrom},
    {"PlayerTurn", &SlotController::playerTurn},
    {"CorrectGuess", &SlotController::correctGuess},
    {"DayNum", &SlotController::dayNum},
    {"KillPlayers", &SlotController::killPlayers},
    {"NightGuessBool", &SlotController::nightGuessBool},
    {"MarkForKill", &SlotController::markForKill},
    {"Day", &SlotController::day},
    {"SuddenDeathBool", &SlotController::suddenDeathBool},
    {"UI", &SlotController::ui, '|'},
};

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

template <class Item>
std::string Join(const std::vector<Item>& items, char separator) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) text += separator;
    if constexpr (std::is_same_v<Item, int>) {
      text += std::to_string(items[i]);
    } else {
      text += items[i];
    }
  }
  return text;
}

std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

SlotFlag ParseFlag(std::string_view text) {
  if (text == "True") return true;
  if (text == "False") return false;
  return std::nullopt;
}

template <class Record, std::size_t N>
void WriteRecord(pugi::xml_node node, const Record& record, const Field<Record> (&fields)[N]) {
  for (const Field<Record>& field : fields) {
    const std::string text = std::visit(
        Overloaded{[&](std::string Record::*m) { return record.*m; },
                   [&](int Record::*m) { return std::to_string(record.*m); },
                   [&](SlotFlag Record::*m) {
                     const SlotFlag& flag = record.*m;
                     return std::string(!flag ? "" : *flag ? "True" : "False");
                   },
                   [&](std::vector<int> Record::*m) { return Join(record.*m, field.separator); },
                   [&](std::vector<std::string> Record::*m) { return Join(record.*m, field.separator); }},
        field.member);
    node.append_child(field.element).text().set(text.c_str());
  }
}

// Every element is read from the record's own children; a missing one reads as an empty text.
template <class Record, std::size_t N>
std::string ReadRecord(pugi::xml_node node, Record& record, const Field<Record> (&fields)[N]) {
  for (const Field<Record>& field : fields) {
    const std::string text = node.child(field.element).text().get();
    std::string error;
    std::visit(Overloaded{[&](std::string Record::*m) { record.*m = text; },
                          [&](int Record::*m) {
                            if (auto value = ParseInt(text)) {
                              record.*m = *value;
                            } else {
                              error = std::string(field.element) + " \"" + text + "\" is not a number";
                            }
                          },
                          [&](SlotFlag Record::*m) { record.*m = ParseFlag(text); },
                          [&](std::vector<int> Record::*m) {
                            for (const std::string& piece : SplitSlotList(text, field.separator)) {
                              if (piece.empty()) continue;
                              if (auto value = ParseInt(piece)) {
                                (record.*m).push_back(*value);
                              } else {
                                error = std::string(field.element) + " holds \"" + piece + "\", not a number";
                              }
                            }
                          },
                          [&](std::vector<std::string> Record::*m) {
                            record.*m = SplitSlotList(text, field.separator);
                          }},
               field.member);
    if (!error.empty()) return error;
  }
  return {};
}

}  // namespace

std::vector<std::string> SplitSlotList(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  while (true) {
    const std::size_t at = text.find(separator);
    pieces.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

std::string WriteSlot(const Slot& slot) {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("SaveData");
  pugi::xml_node players = root.append_child("Players");
  for (const SlotPlayer& player : slot.players)
    WriteRecord(players.append_child("Player"), player, kPlayerFields);
  WriteRecord(root.append_child("GameplayManager"), slot.gameplayManager, kControllerFields);
  return codec::SaveXml(document);
}

SlotRead ReadSlot(std::string_view text) {
  // A label may hold nothing but a line break or a space, and must come back with it.
  const codec::XmlParse parse = codec::ParseXml(text, pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!parse) return {std::nullopt, "not XML (" + parse.error + ")"};
  const pugi::xml_node root = parse.document->document_element();
  if (std::strcmp(root.name(), "SaveData") != 0) return {std::nullopt, "no \"SaveData\" element"};
  const pugi::xml_node players = root.child("Players");
  const pugi::xml_node controller = root.child("GameplayManager");
  if (!players || !controller) return {std::nullopt, "no \"Players\" or \"GameplayManager\" element"};
  Slot slot;
  for (pugi::xml_node node : players.children("Player")) {
    SlotPlayer& player = slot.players.emplace_back();
    if (std::string error = ReadRecord(node, player, kPlayerFields); !error.empty()) {
      return {std::nullopt, "player " + std::to_string(slot.players.size()) + ": " + error};
    }
  }
  if (std::string error = ReadRecord(controller, slot.gameplayManager, kControllerFields); !error.empty()) {
    return {std::nullopt, error};
  }
  return {std::move(slot), {}};
}

}  // namespace ww::roster
