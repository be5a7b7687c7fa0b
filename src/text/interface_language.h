// Which interface language a dictionary choice selects, and which dictionary a device's system
// language suggests the first time.
#pragma once

#include <string>
#include <string_view>

namespace ww::text {

// "hungarian" for the three Hungarian dictionaries (26, 27, 28), "english" for every other value.
std::string_view InterfaceLanguage(int dictionary);

// The dictionary position stored on the first loading when none is stored yet; 16 (English for
// children) for English and every language without its own mapping.
int DictionaryForSystemLanguage(std::string_view systemLanguage);

}  // namespace ww::text
