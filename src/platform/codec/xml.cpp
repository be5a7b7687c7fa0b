// pugixml parse results turned into messages, and a string writer for saving.
#include "platform/codec/xml.h"

#include <algorithm>
#include <charconv>

namespace ww::codec {
namespace {

// Loads XML text into a pugixml document, saves a document to a string, and reads child text and
// attributes with a fallback. ParseXml hands back either a document or an error that Describe has
// given a line and column. SaveXml makes sure there is a declaration, then lets pugixml append the
// rest through the writer.
class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

 private:
  // The caller's string, which must outlive the writer.
  std::string& out_;
};

std::string Describe(std::string_view text, const pugi::xml_parse_result& result) {
  const auto offset = static_cast<std::size_t>(
      std::clamp<std::ptrdiff_t>(result.offset, 0, static_cast<std::ptrdiff_t>(text.size())));
  const std::string_view before = text.substr(0, offset);
  const auto line = 1 + std::count(before.begin(), before.end(), '\n');
  const auto lastBreak = before.rfind('\n');
  const auto column = 1 + (lastBreak == std::string_view::npos ? offset : offset - lastBreak - 1);
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + result.description();
}

bool HasDeclaration(const pugi::xml_document& document) {
  // An empty document gives a null node here, so the answer is false.
  return document.first_child().type() == pugi::node_declaration;
}

}  // namespace

XmlParse ParseXml(std::string_view text, unsigned options) {
  XmlParse parse;
  parse.document.emplace();
  const pugi::xml_parse_result result =
      parse.document->load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  if (!result) {
    parse.error = Describe(text, result);
    // pugixml keeps what it parsed before the error; dropping it keeps a partial tree from
    // callers.
    parse.document.reset();
  }
  return parse;
}

std::string SaveXml(const pugi::xml_document& document) {
  std::string out;
  unsigned flags = pugi::format_indent;
  if (!HasDeclaration(document)) {
    // pugixml's own declaration leaves out the encoding; readers should not have to guess it.
    out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    flags |= pugi::format_no_declaration;
  }
  StringWriter writer(out);
  document.save(writer, "  ", flags, pugi::encoding_utf8);
  return out;
}

std::string ChildText(pugi::xml_node node, const char* child, std::string_view fallback) {
  // The fallback is for a missing child only; one that is there but empty gives "".
  const pugi::xml_node found = node.child(child);
  if (!found) return std::string(fallback);
  return found.text().get();
}

std::string AttributeText(pugi::xml_node node, const char* attribute, std::string_view fallback) {
  const pugi::xml_attribute found = node.attribute(attribute);
  if (!found) return std::string(fallback);
  return found.value();
}

int AttributeInt(pugi::xml_node node, const char* attribute, int fallback) {
  const pugi::xml_attribute found = node.attribute(attribute);
  if (!found) return fallback;
  const std::string_view value = found.value();
  int parsed = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  // The whole value must be a number that fits an int: "-5" is read, while "12px", " 7", "+7" and
  // "99999999999" give the fallback.
  if (error != std::errc{} || end != value.data() + value.size() || value.empty()) return fallback;
  return parsed;
}

}  // namespace ww::codec
