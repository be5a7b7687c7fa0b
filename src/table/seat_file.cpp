// Reading and writing the seat file, and the log line of what a reading left out.
#include "table/seat_file.h"

#include <algorithm>
#include <cstring>

#include "platform/codec/utf8.h"
#include "platform/codec/xml.h"

namespace ww::table {
namespace {

// Together these bound the log line: at most ten problems are quoted, each cut by the byte limit.
constexpr std::size_t kLoggedProblems = 10;
constexpr std::size_t kProblemBytes = 100;

}  // namespace

// Bad input does not throw here: a text that cannot be used as a whole gives one problem and no
// entries, while a bad player costs only its own entry.
SeatFile ReadSeatFile(std::string_view text) {
  SeatFile file;
  const codec::XmlParse parse = codec::ParseXml(text);
  if (!parse) {
    file.problems.push_back("not XML (" + parse.error + ")");
    return file;
  }
  const pugi::xml_node root = parse.document->document_element();
  // In pugixml a null node's name is an empty string, so a missing root is also reported here.
  if (std::strcmp(root.name(), "players") != 0) {
    file.problems.push_back("no \"players\" element");
    return file;
  }
  for (pugi::xml_node player : root.children("player")) {
    // The fallback seat 0 is itself out of range, so an entry that gets it is left out below.
    SeatEntry entry{player.text().get(), codec::AttributeInt(player, "seat", 0)};
    if (entry.name.empty()) {
      file.problems.push_back("a player without a name");
    } else if (entry.seat < 1 || entry.seat > 16) {
      file.problems.push_back(entry.name + " on seat \"" + codec::AttributeText(player, "seat") + "\"");
    } else {
      // Repeated names or seats are not filtered, so a caller may get two entries for one seat.
      file.entries.push_back(std::move(entry));
    }
  }
  return file;
}

// Writes the entries as given, without checks; a seat outside 1 to 16 would be left out at the
// next reading.
std::string WriteSeatFile(const std::vector<SeatEntry>& entries) {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("players");
  for (const SeatEntry& entry : entries) {
    pugi::xml_node player = root.append_child("player");
    player.append_attribute("seat") = entry.seat;
    player.text().set(entry.name.c_str());
  }
  return codec::SaveXml(document);
}

std::string SeatFileProblemsLine(const std::vector<std::string>& problems) {
  std::string line = std::string(kSeatFileName) + ": left out ";
  const std::size_t logged = std::min(problems.size(), kLoggedProblems);
  for (std::size_t i = 0; i < logged; ++i)
    line += (i ? "; " : "") + codec::LogExcerpt(problems[i], kProblemBytes);
  // With 25 problems, ten are quoted and the line ends in "; and 15 more".
  if (problems.size() > logged) line += "; and " + std::to_string(problems.size() - logged) + " more";
  return line;
}

}  // namespace ww::table
