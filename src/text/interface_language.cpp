// The fixed mapping from system languages to dictionaries.
#include "text/interface_language.h"

#include <array>
#include <utility>

namespace ww::text {
namespace {

// Two fixed mappings meet at the dictionary position: a linear search turns a system language's
// name into one, and a range test turns one into an interface language. The numbers are positions
// in kDictionaryNames and hold only while that table keeps its order.
constexpr int kEnglishForChildren = 16;

// Names match exactly, case and punctuation included. The array size must equal the number of
// rows: a spare row would map the empty name to 0.
constexpr std::array<std::pair<std::string_view, int>, 40> kSystemLanguages{{
    {"Afrikaans", 0},
    {"Arabic", 2},
    {"Basque", 5},
    {"Belarusian", 6},
    {"Bulgarian", 7},
    {"Catalan", 8},
    {"Chinese", 9},
    {"Czech", 12},
    {"Danish", 13},
    {"Dutch", 14},
    {"Estonian", 18},
    {"Finnish", 20},
    {"French", 21},
    {"German", 22},
    {"Greek", 23},
    {"Hebrew", 24},
    {"Hungarian", 27},
    {"Icelandic", 29},
    {"Indonesian", 30},
    {"Italian", 31},
    {"Japanese", 32},
    {"Korean", 33},
    {"Latvian", 35},
    {"Lithuanian", 36},
    {"Norwegian", 38},
    {"Polish", 40},
    {"Portuguese", 41},
    {"Romanian", 43},
    {"Russian", 44},
    {"Serbo-Croatian", 46},
    {"Slovak", 47},
    {"Slovenian", 48},
    {"Spanish", 49},
    {"Swedish", 50},
    {"Thai", 53},
    {"Turkish", 54},
    {"Ukrainian", 55},
    {"Vietnamese", 57},
    {"Chinese Simplified", 10},
    {"Chinese Traditional", 11},
}};

}  // namespace

std::string_view InterfaceLanguage(int dictionary) {
  return dictionary >= 26 && dictionary <= 28 ? "hungarian" : "english";
}

int DictionaryForSystemLanguage(std::string_view systemLanguage) {
  for (const auto& [language, dictionary] : kSystemLanguages) {
    if (language == systemLanguage) return dictionary;
  }
  // "English" has no row, so it ends here as well.
  return kEnglishForChildren;
}

}  // namespace ww::text
