// The shipped language files: well-formed, every key of the three key tables, texts that survive loading.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content_files.h"
#include "text/text_keys.h"

namespace ww::content_test {
namespace {

// Key to text, as the game reads them: every "string" element, keyed by its first attribute.
struct LanguageFile {
  // Stays false when the file cannot be opened as well as when the XML is malformed.
  bool parsed = false;
  std::map<std::string, std::string> texts;
  std::vector<std::string> repeated_keys;
  std::vector<std::string> elements_without_key;
};

// Collects problems instead of failing on the spot, so one load serves several tests and each
// reports its own kind of fault.
LanguageFile Load(std::string_view language) {
  LanguageFile file;
  const auto bytes = ReadBytes(GameFiles() / "LanguageFiles" / (std::string(language) + ".xml"));
  if (!bytes) return file;
  pugi::xml_document document;
  file.parsed = static_cast<bool>(
      document.load_buffer(bytes->data(), bytes->size(), pugi::parse_default, pugi::encoding_utf8));
  for (const pugi::xpath_node& node : document.select_nodes("//string")) {
    // The attribute's name does not matter, just its position. An element without attributes gives
    // a null attribute, which tests as false.
    const pugi::xml_attribute key = node.node().first_attribute();
    if (!key) {
      file.elements_without_key.push_back(node.node().text().get());
      continue;
    }
    // emplace leaves an existing entry alone, so the first text of a repeated key is kept and the
    // key is noted once for each further element.
    if (!file.texts.emplace(key.value(), node.node().text().get()).second) {
      file.repeated_keys.push_back(key.value());
    }
  }
  return file;
}

// Both files are read on the first call and kept until the program ends, so the returned
// references stay valid. A language other than these two makes at() throw.
const LanguageFile& File(std::string_view language) {
  static const std::map<std::string_view, LanguageFile> files = {{"english", Load("english")},
                                                                 {"hungarian", Load("hungarian")}};
  return files.at(language);
}

class LanguageFileTest : public testing::TestWithParam<std::string_view> {
 protected:
  // The member hides the free function of the same name, so the call needs the namespace;
  // unqualified, it would not find the version that takes a language.
  const LanguageFile& File() const { return content_test::File(GetParam()); }
};

TEST_P(LanguageFileTest, ParsesWithOneKeyedElementPerKey) {
  ASSERT_TRUE(File().parsed);
  EXPECT_TRUE(File().elements_without_key.empty());
  EXPECT_TRUE(File().repeated_keys.empty()) << testing::PrintToString(File().repeated_keys);
}

TEST_P(LanguageFileTest, HoldsEveryKeyOfEverySceneWithAText) {
  struct Table {
    std::string_view scene;
    std::span<const std::string_view> keys;
  };
  for (const Table& table :
       {Table{"main menu", text::MainMenuKeys()}, Table{"local game", text::LocalGameKeys()},
        Table{"online game", text::OnlineGameKeys()}}) {
    for (std::string_view key : table.keys) {
      const auto found = File().texts.find(std::string(key));
      // A missing key has to end the test here, because the next line reads through the iterator.
      ASSERT_NE(found, File().texts.end()) << table.scene << ": " << key;
      // A text made up of just spaces and line feeds counts as missing.
      EXPECT_NE(found->second.find_first_not_of(" \n"), std::string::npos) << table.scene << ": " << key;
    }
  }
}

// The loader drops a leading quote with the last character, and every backslash, so such a text
// would not reach the screen as written.
TEST_P(LanguageFileTest, TextsNeedNoNormalisation) {
  for (const auto& [key, text] : File().texts) {
    EXPECT_FALSE(!text.empty() && text.front() == '"') << key;
    EXPECT_EQ(text.find('\\'), std::string::npos) << key;
    // With its default options pugixml turns raw CR LF line ends into LF, so a carriage return
    // found here was written as a character reference.
    EXPECT_EQ(text.find('\r'), std::string::npos) << key;
  }
}

// The game glues names and numbers straight onto these texts, so the spaces belong to the texts.
TEST_P(LanguageFileTest, TextsJoinedToNamesKeepTheirSpaces) {
  struct Case {
    std::string_view key;
    bool leading_space;
    bool trailing_space;
  };
  for (const Case& c :
       {Case{"DayVotingSummaryText1", true, false}, Case{"DayVotingSummaryText2", true, false},
        Case{"PlayersKilledText", true, false}, Case{"PanickingMistakeText", true, false},
        Case{"MinimumPlayersTextPart1", true, true}, Case{"MinimumPlayersTextPart2", true, false},
        Case{"PlayerConfirmationText", false, true}, Case{"FunniestPlayerText1", false, true},
        Case{"WildTeamWonTextPart1", false, true}}) {
    const std::string& text = File().texts.at(std::string(c.key));
    // Calling front() or back() on an empty string is undefined, so an empty text stops the test
    // before them.
    ASSERT_FALSE(text.empty()) << c.key;
    if (c.leading_space) {
      EXPECT_EQ(text.front(), ' ') << c.key;
    }
    if (c.trailing_space) {
      EXPECT_EQ(text.back(), ' ') << c.key;
    }
  }
}

TEST_P(LanguageFileTest, ResultTextsCarryThePlaceholdersTheGameReplaces) {
  struct Case {
    std::string_view key;
    std::string_view placeholder;
  };
  // GameResultWildSaneHandshake is listed twice because its text names two players and needs both
  // placeholders.
  for (const Case& c :
       {Case{"GameResultWildSaneHandshake", "usernameSANE"},
        Case{"GameResultWildSaneHandshake", "usernameWILD"}, Case{"GameResultSaneGoodPanick", "usernameSANE"},
        Case{"GameResultSaneBadPanick", "usernameSANE"}, Case{"GameResultSaneNotActed", "usernameSANE"},
        Case{"GameResultWhoWon", "(teamName)"}}) {
    EXPECT_NE(File().texts.at(std::string(c.key)).find(c.placeholder), std::string::npos)
        << c.key << " lacks " << c.placeholder;
  }
}

std::string LanguageName(const testing::TestParamInfo<std::string_view>& param) {
  return std::string(param.param);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageFileTest, testing::Values("english", "hungarian"), LanguageName);

TEST(LanguageFiles, BothLanguagesHaveTheSameKeys) {
  const LanguageFile& english = File("english");
  const LanguageFile& hungarian = File("hungarian");
  // Both directions are needed: a key that exists only in the Hungarian file passes the first loop
  // and is caught by the second.
  for (const auto& [key, text] : english.texts) EXPECT_TRUE(hungarian.texts.contains(key)) << key;
  for (const auto& [key, text] : hungarian.texts) EXPECT_TRUE(english.texts.contains(key)) << key;
}

}  // namespace
}  // namespace ww::content_test
