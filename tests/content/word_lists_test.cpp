// The shipped word lists: one per dictionary, in the game's line format, big enough and clean.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content_files.h"
#include "text/dictionary/dictionary_table.h"

namespace ww::content_test {
namespace {

// Checks the shipped word lists as raw files: encoding, clean and distinct entries, size, and
// blocked words in the lists other than the crude one. WordListTest loads the list named by its
// parameter before each test, while the blocked-word test walks the dictionary names itself.
// Entries splits a file at line feeds, and Folded gives the form in which words are compared, both
// for repeats and against the blocked words, so letter case and the way accents are encoded make
// no difference.
constexpr std::string_view kCrudeList = "Hungarian - Szalonképtelen szótár (saját felelősségre)";

// Returns an empty string when utf8proc reports an error, such as invalid UTF-8. IsNfc is then
// false for any text that is not empty.
std::string Mapped(std::string_view text, int options) {
  utf8proc_uint8_t* out = nullptr;
  const auto length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   static_cast<utf8proc_ssize_t>(text.size()), &out, static_cast<utf8proc_option_t>(options));
  // utf8proc allocates the result with malloc, so it must go back through free. Taking ownership
  // before looking at the length covers the error path too.
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(out, &std::free);
  return length < 0 ? std::string() : std::string(reinterpret_cast<char*>(out), static_cast<size_t>(length));
}

// Text is in this form when composing it changes nothing. An "e" followed by a combining acute
// accent becomes the single letter "é", so the result differs and the answer is false.
bool IsNfc(std::string_view text) { return Mapped(text, UTF8PROC_STABLE | UTF8PROC_COMPOSE) == text; }
// Case folding can change the length, which fits a comparison in upper case: "Straße" and
// "STRASSE" both become "strasse".
std::string Folded(std::string_view text) {
  return Mapped(text, UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD);
}

bool IsUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  utf8proc_ssize_t at = 0;
  while (at < static_cast<utf8proc_ssize_t>(text.size())) {
    utf8proc_int32_t code = 0;
    // Returns the number of bytes the character takes, 2 for "é", or a negative value for an
    // invalid sequence. Stopping at zero or less also keeps the loop from standing still.
    const auto step = utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size()) - at, &code);
    if (step <= 0) return false;
    at += step;
  }
  return true;
}

// A control character, or a space at either end or twice in a row, makes an entry nobody can type.
bool IsCleanEntry(std::string_view entry) {
  if (entry.empty() || entry.front() == ' ' || entry.back() == ' ' || entry.find("  ") != entry.npos)
    return false;
  // The bytes are read as unsigned because the bytes of accented letters are 0x80 or more. As
  // signed values they would be negative and count as control characters.
  for (unsigned char byte : entry) {
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

// Gives one entry more than there are line feeds: "A\nB" gives A and B, while "A\n" gives A and an
// empty entry. Empty text gives one empty entry.
std::vector<std::string> Entries(const std::string& text) {
  std::vector<std::string> entries;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    entries.push_back(text.substr(start, end - start));
  }
  entries.push_back(text.substr(start));
  return entries;
}

// Names are compared whole, so a list whose name changes falls back to the general minimum of 150.
size_t MinimumSize(std::string_view name) {
  if (name == "English - Extended dictionary" || name == "Hungarian - Bővített szótár") return 400;
  constexpr std::string_view kSmall[] = {"English - Kids friendly basic dictionary",
                                         "Hungarian - Gyerekbarát egyszerű szótár", kCrudeList, "Latin",
                                         "Samoan"};
  for (std::string_view small : kSmall) {
    if (name == small) return 120;
  }
  return 150;
}

class WordListTest : public testing::TestWithParam<std::string_view> {
 protected:
  void SetUp() override {
    const auto bytes = ReadBytes(GameFiles() / "Wordlists" / (std::string(GetParam()) + ".txt"));
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an empty
    // text_ because its file is missing.
    ASSERT_TRUE(bytes.has_value()) << "missing: " << GetParam();
    text_ = *bytes;
  }
  std::string text_;
};

TEST_P(WordListTest, IsNfcUtf8WithLineFeedsOnly) {
  // Invalid UTF-8 ends the test here; otherwise the NFC check would fail as well and hide the real
  // cause.
  ASSERT_TRUE(IsUtf8(text_));
  EXPECT_TRUE(IsNfc(text_));
  // Searching backwards from position 0 can match only at the start, so this asks whether the file
  // begins with the mark.
  EXPECT_NE(text_.rfind("\xEF\xBB\xBF", 0), 0u) << "byte-order mark";
  EXPECT_EQ(text_.find('\r'), std::string::npos);
  ASSERT_FALSE(text_.empty());
  EXPECT_NE(text_.back(), '\n') << "a final line feed reads as an empty word";
}

TEST_P(WordListTest, EntriesAreCleanAndDistinctInUpperCase) {
  std::set<std::string> seen;
  for (const std::string& entry : Entries(text_)) {
    EXPECT_TRUE(IsCleanEntry(entry)) << "[" << entry << "]";
    // The game compares words in upper case, so two spellings of one word would pair two teams.
    EXPECT_TRUE(seen.insert(Folded(entry)).second) << "repeated: " << entry;
  }
}

TEST_P(WordListTest, HoldsEnoughWordsForManyGames) {
  EXPECT_GE(Entries(text_).size(), MinimumSize(GetParam()));
}

// Words that no list but the crude Hungarian one may hold, per language; each is checked only
// against its own language, since "beer" is a bear in Dutch and "rifle" are jeans in Slovak.
TEST(WordLists, NoListButTheCrudeOneHoldsABlockedWord) {
  struct Blocked {
    std::string_view list_prefix;
    std::vector<std::string_view> words;
  };
  const std::vector<Blocked> blocked = {
      {"English", {"gun",     "rifle",     "pistol",   "revolver",  "bomb",   "grenade", "sword",
                   "dagger",  "bullet",    "cannon",   "beer",      "wine",   "vodka",   "whisky",
                   "whiskey", "liquor",    "cocktail", "cigarette", "cigar",  "tobacco", "cocaine",
                   "heroin",  "marijuana", "cannabis", "opium",     "church", "bible",   "crucifix",
                   "rosary",  "penis",     "vagina",   "shit",      "fuck"}},
      {"Hungarian", {"fegyver", "puska", "pisztoly", "revolver", "bomba",   "gránát",    "kard",     "tőr",
                     "sör",     "bor",   "pálinka",  "vodka",    "whisky",  "cigaretta", "cigi",     "szivar",
                     "dohány",  "drog",  "kokain",   "heroin",   "templom", "biblia",    "feszület", "fasz",
                     "pina",    "punci", "szar",     "segg",     "kurva",   "picsa",     "geci"}},
      {"German", {"Pistole", "Gewehr", "Bombe", "Bier", "Wein", "Schnaps", "Zigarette", "Kirche", "Bibel"}},
      {"French", {"pistolet", "fusil", "bombe", "bière", "vin", "cigarette", "église", "bible"}},
      {"Spanish", {"pistola", "rifle", "bomba", "cerveza", "vino", "cigarrillo", "iglesia", "biblia"}},
      {"Esperanto", {"pafilo", "bombo", "biero", "vino", "cigaredo", "tabako", "preĝejo", "biblio"}},
  };
  for (std::string_view name : text::kDictionaryNames) {
    if (name == kCrudeList) continue;
    const auto bytes = ReadBytes(GameFiles() / "Wordlists" / (std::string(name) + ".txt"));
    ASSERT_TRUE(bytes.has_value()) << "missing: " << name;
    std::set<std::string> folded;
    for (const std::string& entry : Entries(*bytes)) folded.insert(Folded(entry));
    for (const Blocked& group : blocked) {
      // A list whose language has no group, such as Latin, is read but compared with nothing.
      if (!name.starts_with(group.list_prefix)) continue;
      // Whole entries are compared, not parts of them: "gun" is found as "GUN" but not inside
      // "gunpowder".
      for (std::string_view word : group.words)
        EXPECT_FALSE(folded.contains(Folded(word))) << name << ": " << word;
    }
  }
}

// Test names allow only letters, digits and underscores; the position keeps them unique.
std::string TestName(const testing::TestParamInfo<std::string_view>& param) {
  std::string name;
  for (char c : param.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name + "_" + std::to_string(param.index);
}

INSTANTIATE_TEST_SUITE_P(Dictionaries, WordListTest, testing::ValuesIn(text::kDictionaryNames), TestName);

}  // namespace
}  // namespace ww::content_test
