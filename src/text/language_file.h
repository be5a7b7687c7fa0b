// Reading a language file: every "string" element, keyed by its first attribute, with the text
// normalised the way the files are written (wrapping quotes and backslashes dropped).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ww::text {

struct KeyedText {
  std::string key;
  std::string text;
};

// A text that begins with a double quote loses its first and last character; then every
// backslash goes. "\n" therefore arrives as the letter n.
std::string NormaliseText(std::string_view text);

// The keyed texts in document order, normalised; nullopt when the file is not well-formed XML
// or a "string" element has no attribute.
std::optional<std::vector<KeyedText>> ReadLanguageFile(std::string_view xml);

}  // namespace ww::text
