// Writing and reading a saved-game slot, and the one table per record that gives each element its
// name, its place, the game state's field it keeps and, for numbers, the range a game can reach.
#include "roster/save_slot.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/codec/utf8.h"
#include "platform/codec/xml.h"

namespace ww::roster {
namespace {

constexpr SlotRange kTeam{0, kSlotTeams};       // 0 for SANE
constexpr SlotRange kWildCount{0, kSlotSeats};  // WILD players one funniest pick named
constexpr SlotRange kTurn{0, kSlotSeats};       // the seated players' count ends the turns
constexpr SlotRange kDay{1, kSlotLastDay};

using K = SavedKind;
using P = SlotPlayer;
using S = rules::PlayerState;
using C = SlotController;
using G = rules::GameState;

const PlayerField kPlayerFields[] = {
    {"PlayerName", "playerName", &P::playerName, &S::playerName, K::Text},
    {"Orientation", "orientation", &P::orientation, &S::orientation, K::Text},
    {"CultNumber", "cultNumber", &P::cultNumber, &S::cultNumber, K::Number, kTeam},
    {"GoodOrientation", "goodOrientation", &P::goodOrientation, &S::goodOrientation, K::Flag},
    {"Alive", "alive", &P::alive, &S::alive, K::Flag},
    {"CultGuess", "cultGuess", &P::cultGuess, &S::cultGuess, K::Flag},
    {"MarkedForKill", "markedForKill", &P::markedForKill, &S::markedForKill, K::Flag},
    {"CultsGuessed", "cultsGuessed", &P::cultsGuessed, &S::cultsGuessed, K::Numbers, kWildCount},
    {"SuddenDeath", "suddenDeath", &P::suddenDeath, &S::suddenDeath, K::Flag},
    {"PartnerGuessed", "partnerGuessed", &P::partnerGuessed, &S::partnerGuessed, K::Flag},
    {"PlayerMarkedForKill", "playerMarkedForKill", &P::playerMarkedForKill, &S::playerMarkedForKill, K::Name},
    {"Marked", "marked", &P::marked, &S::marked, K::Flag},
    {"Marked2", "marked2", &P::marked2, &S::marked2, K::Flag},
    {"Marked3", "marked3", &P::marked3, &S::marked3, K::Flag},
    {"MarkedByCultNum", "markedByCultNum", &P::markedByCultNum, &S::markedByCultNum, K::Number, kTeam},
    {"SkipPlayer", "skipPlayer", &P::skipPlayer, &S::skipPlayer, K::Flag},
    {"PartnerGuesses", "partnerGuesses", &P::partnerGuesses, &S::partnerGuesses, K::Names},
    {"CultGuesses", "cultGuesses", &P::cultGuesses, &S::cultGuesses, K::Names},
    {"PlayerUI", "ui", &P::ui, {}, K::States, {}, '|'},
};

// The controller's flags of the phase are written as the phase gives them; a load rebuilds the
// phase from them and the panels on screen.
const ControllerField kControllerFields[] = {
    {"PlayersToKillFrom",
     "playersToKillFrom",
     &C::playersToKillFrom,
     &G::playersToKillFrom,
     K::Names,
     {},
     ',',
     false},
    {"PlayerTurn", "playerTurn", &C::playerTurn, &G::playerTurn, K::Number, kTurn},
    {"CorrectGuess", "correctGuess", &C::correctGuess, &G::correctGuess, K::Flag},
    {"DayNum", "dayNum", &C::dayNum, &G::dayNum, K::Number, kDay},
    {"KillPlayers", "killPlayers", &C::killPlayers, &G::killPlayers, K::Derived},
    {"NightGuessBool", "nightGuessBool", &C::nightGuessBool, &G::nightGuessBool, K::Flag},
    {"MarkForKill", "markForKill", &C::markForKill, &G::markForKill, K::Flag},
    {"Day", "day", &C::day, &G::day, K::Derived},
    {"SuddenDeathBool", "suddenDeathBool", &C::suddenDeathBool, &G::suddenDeathBool, K::Derived},
    {"UI", "ui", &C::ui, {}, K::States, {}, '|'},
};

// How much of a text that is not a number a refusal quotes.
constexpr std::size_t kQuotedBytes = 40;

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The number of a field's text, or why the text is none the field can hold. The text is quoted
// only in part: it goes into a log line, and a damaged slot may hold anything there.
std::variant<int, std::string> ReadNumber(std::string_view element, std::string_view text, SlotRange range) {
  const auto value = ParseInt(text);
  if (value && *value >= range.lowest && *value <= range.highest) return *value;
  const std::string quoted = std::string(element) + " \"" + codec::LogExcerpt(text, kQuotedBytes) + "\"";
  if (!value) return quoted + " is not a number";
  return quoted + " lies outside " + std::to_string(range.lowest) + " to " + std::to_string(range.highest);
}

SlotFlag ParseFlag(std::string_view text) {
  if (text == "True") return true;
  if (text == "False") return false;
  return std::nullopt;
}

// The slot text is built straight into one string, as an XML writer indenting by two spaces
// would write it: texts escaped, an element of no text written as an opening and a closing tag.
class SlotWriter {
 public:
  explicit SlotWriter(std::size_t players) {
    out_.reserve(kHeader.size() + (players + 1) * 1200);
    out_ += kHeader;
  }

  void Open(std::string_view element, int depth) {
    Indent(depth);
    out_ += '<';
    out_ += element;
    out_ += ">\n";
  }
  void Close(std::string_view element, int depth) {
    Indent(depth);
    out_ += "</";
    out_ += element;
    out_ += ">\n";
  }
  void Empty(std::string_view element, int depth) {
    Indent(depth);
    out_ += '<';
    out_ += element;
    out_ += " />\n";
  }

  // Each record kind is written at one depth, so its tags are composed once.
  template <int Depth, class Record, class State>
  void Fields(const Record& record, std::span<const SavedField<Record, State>> fields) {
    static const std::vector<Tags> tags = [&] {
      std::vector<Tags> composed(fields.size());
      for (std::size_t i = 0; i < fields.size(); ++i) {
        composed[i].open = std::string(Depth * 2, ' ') + "<" + std::string(fields[i].element) + ">";
        composed[i].close = "</" + std::string(fields[i].element) + ">\n";
      }
      return composed;
    }();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const SavedField<Record, State>& field = fields[i];
      out_ += tags[i].open;
      std::visit(Overloaded{[&](std::string Record::*m) { Text(record.*m); },
                            [&](int Record::*m) { Number(record.*m); },
                            [&](SlotFlag Record::*m) {
                              const SlotFlag& flag = record.*m;
                              if (flag) out_ += *flag ? std::string_view("True") : std::string_view("False");
                            },
                            [&](std::vector<int> Record::*m) { List(record.*m, field.separator); },
                            [&](std::vector<std::string> Record::*m) { List(record.*m, field.separator); }},
                 field.slot);
      out_ += tags[i].close;
    }
  }

  std::string Take() { return std::move(out_); }

 private:
  struct Tags {
    std::string open;
    std::string close;
  };

  static constexpr std::string_view kHeader = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

  void Indent(int depth) {
    out_ += std::string_view("        ").substr(0, static_cast<std::size_t>(depth) * 2);
  }

  void Number(int value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(digits, end);
  }

  template <class Item>
  void List(const std::vector<Item>& items, char separator) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i) out_ += separator;
      if constexpr (std::is_same_v<Item, int>) {
        Number(items[i]);
      } else {
        Text(items[i]);
      }
    }
  }

  // Markup characters as entities; control characters other than tab, line feed and carriage
  // return as numeric references, which XML 1.0 cannot hold but a reader can still tell apart.
  // Runs of plain characters are copied whole.
  void Text(std::string_view text) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (!kEscaped[byte]) continue;
      out_ += text.substr(plain, i - plain);
      plain = i + 1;
      Escape(byte);
    }
    out_ += text.substr(plain);
  }

  void Escape(unsigned char byte) {
    switch (byte) {
      case '&':
        out_ += "&amp;";
        break;
      case '<':
        out_ += "&lt;";
        break;
      case '>':
        out_ += "&gt;";
        break;
      default:
        out_ += {'&', '#', static_cast<char>('0' + byte / 10), static_cast<char>('0' + byte % 10), ';'};
    }
  }

  static constexpr std::array<bool, 256> kEscaped = [] {
    std::array<bool, 256> escaped{};
    for (int byte = 0; byte < 32; ++byte) escaped[byte] = byte != '\t' && byte != '\n' && byte != '\r';
    escaped['&'] = escaped['<'] = escaped['>'] = true;
    return escaped;
  }();

  std::string out_;
};

// Every element is read from the record's own children; a missing one reads as an empty text.
template <class Record, class State>
std::string ReadRecord(pugi::xml_node node, Record& record,
                       std::span<const SavedField<Record, State>> fields) {
  for (const SavedField<Record, State>& field : fields) {
    const std::string text = node.child(field.element.data()).text().get();
    std::string error;
    const auto number = [&](std::string_view piece, auto&& take) {
      auto read = ReadNumber(field.element, piece, field.range);
      if (const int* value = std::get_if<int>(&read)) {
        take(*value);
      } else if (error.empty()) {
        error = std::move(std::get<std::string>(read));
      }
    };
    std::visit(Overloaded{[&](std::string Record::*m) { record.*m = text; },
                          [&](int Record::*m) { number(text, [&](int value) { record.*m = value; }); },
                          [&](SlotFlag Record::*m) { record.*m = ParseFlag(text); },
                          [&](std::vector<int> Record::*m) {
                            for (const std::string& piece : SplitSlotList(text, field.separator)) {
                              if (!piece.empty())
                                number(piece, [&](int value) { (record.*m).push_back(value); });
                            }
                          },
                          [&](std::vector<std::string> Record::*m) {
                            record.*m = SplitSlotList(text, field.separator);
                          }},
               field.slot);
    if (!error.empty()) return error;
  }
  return {};
}

}  // namespace

std::span<const PlayerField> PlayerFields() { return kPlayerFields; }

std::span<const ControllerField> ControllerFields() { return kControllerFields; }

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
  SlotWriter writer(slot.players.size());
  writer.Open("SaveData", 0);
  if (slot.players.empty()) {
    writer.Empty("Players", 1);
  } else {
    writer.Open("Players", 1);
    for (const SlotPlayer& player : slot.players) {
      writer.Open("Player", 2);
      writer.Fields<3>(player, PlayerFields());
      writer.Close("Player", 2);
    }
    writer.Close("Players", 1);
  }
  writer.Open("GameplayManager", 1);
  writer.Fields<2>(slot.gameplayManager, ControllerFields());
  writer.Close("GameplayManager", 1);
  writer.Close("SaveData", 0);
  return writer.Take();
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
    if (slot.players.size() == kSlotSeats) return {std::nullopt, "more players than seats"};
    SlotPlayer& player = slot.players.emplace_back();
    if (std::string error = ReadRecord(node, player, PlayerFields()); !error.empty()) {
      return {std::nullopt, "player " + std::to_string(slot.players.size()) + ": " + error};
    }
  }
  if (std::string error = ReadRecord(controller, slot.gameplayManager, ControllerFields()); !error.empty()) {
    return {std::nullopt, error};
  }
  return {std::move(slot), {}};
}

}  // namespace ww::roster
