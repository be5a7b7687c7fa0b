// Small helpers over pugixml: parsing without throwing, saving to a string, getters with defaults.
#pragma once

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace ww::codec {

struct XmlParse {
  std::optional<pugi::xml_document> document;
  // Empty on success; otherwise what went wrong and where ("line 3, column 7: ...").
  std::string error;

  explicit operator bool() const { return document.has_value(); }
};

XmlParse ParseXml(std::string_view text, unsigned options = pugi::parse_default);

// Two-space indent, UTF-8, opening with an XML declaration (the document's own, if it has one).
std::string SaveXml(const pugi::xml_document& document);

// The fallbacks apply only when the child or attribute is absent; a present but empty one gives "".
std::string ChildText(pugi::xml_node node, const char* child, std::string_view fallback = {});
std::string AttributeText(pugi::xml_node node, const char* attribute, std::string_view fallback = {});
// The fallback also applies when the value is not a whole decimal integer that fits an int.
int AttributeInt(pugi::xml_node node, const char* attribute, int fallback);

}  // namespace ww::codec
