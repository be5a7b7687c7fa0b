// Collects the keyed texts of a language file.
#include "text/language_file.h"

#include <algorithm>
#include <pugixml.hpp>

#include "platform/codec/xml.h"

namespace ww::text {

// Parses the XML, visits its "string" elements and cleans each text with NormaliseText. The result
// is all or nothing, so a caller cannot get part of a file.
std::string NormaliseText(std::string_view text) {
  if (text.starts_with('"')) {
    text.remove_prefix(1);
    // The last character goes whatever it is: "abc without a closing quote becomes ab.
    if (!text.empty()) text.remove_suffix(1);
  }
  std::string result(text);
  std::erase(result, '\\');
  return result;
}

std::optional<std::vector<KeyedText>> ReadLanguageFile(std::string_view xml) {
  auto parsed = codec::ParseXml(xml);
  if (!parsed.document) return std::nullopt;
  std::vector<KeyedText> texts;
  bool complete = true;
  // Elements named "string" at any depth, in document order.
  for (const pugi::xpath_node& found : parsed.document->select_nodes("//string")) {
    const pugi::xml_node element = found.node();
    const pugi::xml_attribute key = element.first_attribute();
    if (!key) {
      complete = false;
      break;
    }
    // A repeated key stays in the list twice, so applying in order lets the later text win.
    texts.push_back({key.value(), NormaliseText(element.text().get())});
  }
  if (!complete) return std::nullopt;
  return texts;
}

}  // namespace ww::text
