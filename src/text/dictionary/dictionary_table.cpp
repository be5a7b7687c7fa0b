// Table lookup and word-list splitting.
#include "text/dictionary/dictionary_table.h"

namespace ww::text {

// A bounds-checked lookup in the name table, and a splitter that walks a word list by cutting each
// entry off the front of a view.
std::string_view DictionaryName(int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= kDictionaryNames.size()) return {};
  return kDictionaryNames[static_cast<std::size_t>(position)];
}

std::vector<std::string> SplitWordList(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> entries;
  for (;;) {
    std::size_t end = text.find('\n');
    entries.emplace_back(text.substr(0, end));
    // What follows the last line feed is an entry too, so "a\nb\n" gives three and an empty text
    // gives one.
    if (end == std::string_view::npos) return entries;
    text.remove_prefix(end + 1);
  }
}

}  // namespace ww::text
