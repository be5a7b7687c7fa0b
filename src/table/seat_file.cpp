// Reading and writing the seat file.
#include "table/seat_file.h"

#include <cstring>

#include "platform/codec/xml.h"

namespace ww::table {

SeatFile ReadSeatFile(std::string_view text) {
  SeatFile file;
  const codec::XmlParse parse = codec::ParseXml(text);
  if (!parse) {
    file.problems.push_back("not XML (" + parse.error + ")");
    return file;
  }
  const pugi::xml_node root = parse.document->document_element();
  if (std::strcmp(root.name(), "players") != 0) {
    file.problems.push_back("no \"players\" element");
    return file;
  }
  for (pugi::xml_node player : root.children("player")) {
    SeatEntry entry{player.text().get(), codec::AttributeInt(player, "seat", 0)};
    if (entry.name.empty()) {
      file.problems.push_back("a player without a name");
    } else if (entry.seat < 1 || entry.seat > 16) {
      file.problems.push_back(entry.name + " on seat \"" + codec::AttributeText(player, "seat") + "\"");
    } else {
      file.entries.push_back(std::move(entry));
    }
  }
  return file;
}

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

}  // namespace ww::table
