// Upper-casing the dictionary's entries and blanking those without a word.
#include "local_game/word_list.h"

#include "platform/codec/utf8.h"

namespace ww::local_game {
namespace {

// Upper-cases the entries one for one, testing each decoded character so that letters beyond ASCII
// count too.
bool HasWordCharacter(std::string_view entry) {
  for (char32_t c : codec::Decode(entry)) {
    if (codec::IsLetter(c) || codec::IsDigit(c)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> DrawableWords(const std::vector<std::string>& entries) {
  std::vector<std::string> words;
  words.reserve(entries.size());
  for (const std::string& entry : entries) {
    std::string word = codec::ToUpper(entry);
    // Blanked, not skipped: "cat", "--", "dog" become "CAT", "", "DOG", and the third entry keeps
    // index 2.
    words.push_back(HasWordCharacter(word) ? std::move(word) : std::string());
  }
  return words;
}

}  // namespace ww::local_game
