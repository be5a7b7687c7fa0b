// FilePrefs: typed keys, kept on disk after every change, and a damaged file survived: kept beside,
// with what can still be read of it.
#include "platform/headless/file_prefs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <variant>

#include "platform/services/file_io.h"
#include "platform/services/temp_folder.h"

namespace ww::headless {
namespace {

// Each test gets a temporary folder of its own, so no store sees another test's file. The recorder
// is built from log and must stay declared after it.
class FilePrefsTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return folder.path() / FilePrefs::kFileName; }
  // Binary mode keeps damaged bytes exactly as given. The stream is a temporary that closes at the
  // end of the statement, so a store opened next reads the complete text.
  void WriteFile(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }

  testing::TempFolder folder;
  core::Log log;
  core::LogRecorder recorder{log};
};

TEST_F(FilePrefsTest, EveryChangeIsOnDiskForTheNextStoreWithoutASave) {
  {
    FilePrefs prefs(folder.path(), log);
    prefs.SetInt("cultsNumber", 2);
    prefs.SetInt("totalPlayers", -7);
    prefs.SetString("player1Name", "Ágnes");
    prefs.SetString("language", "");
    prefs.SetInt("gone", 1);
    prefs.DeleteKey("gone");
  }
  // The first store is gone by now, so these values can only come from the file.
  FilePrefs reread(folder.path(), log);
  EXPECT_EQ(reread.GetInt("cultsNumber"), 2);
  EXPECT_EQ(reread.GetInt("totalPlayers"), -7);
  EXPECT_EQ(reread.GetString("player1Name"), "Ágnes");
  EXPECT_TRUE(reread.HasKey("language"));
  EXPECT_EQ(reread.GetString("language", "English"), "");
  EXPECT_FALSE(reread.HasKey("gone"));
  EXPECT_TRUE(recorder.lines().empty());
}

// A key of the wrong type counts as missing for the getter: nothing is converted, so the integer 3
// does not come back as the text "3".
TEST_F(FilePrefsTest, MissingKeysAndKeysOfTheOtherTypeGiveTheFallback) {
  FilePrefs prefs(folder.path(), log);
  prefs.SetInt("Difficulty", 3);
  prefs.SetString("language", "Hungarian");
  EXPECT_EQ(prefs.GetInt("missing", 5), 5);
  EXPECT_EQ(prefs.GetString("missing", "none"), "none");
  EXPECT_EQ(prefs.GetString("Difficulty", "text"), "text");
  EXPECT_EQ(prefs.GetInt("language", -1), -1);
}

// A key holds one value of one type, so setting the other type must drop the old value. Both
// directions are tried, integer to text and text to integer.
TEST_F(FilePrefsTest, SettingTheOtherTypeReplacesTheKey) {
  {
    FilePrefs prefs(folder.path(), log);
    prefs.SetInt("welcome", 1);
    prefs.SetString("welcome", "yes");
    prefs.SetString("frontCamera", "front");
    prefs.SetInt("frontCamera", 0);
  }
  FilePrefs reread(folder.path(), log);
  EXPECT_EQ(reread.GetString("welcome"), "yes");
  // The fallback 9 differs from the values that were stored, so getting 9 proves the old integer
  // is gone, and getting 0 on the next line proves a zero is read as a value and not as missing.
  EXPECT_EQ(reread.GetInt("welcome", 9), 9);
  EXPECT_EQ(reread.GetInt("frontCamera", 9), 0);
  EXPECT_EQ(reread.GetString("frontCamera", "none"), "none");
}

TEST_F(FilePrefsTest, DeleteAllEmptiesTheStoreOnDisk) {
  {
    FilePrefs prefs(folder.path(), log);
    prefs.SetInt("a", 1);
    prefs.SetString("b", "x");
    prefs.DeleteAll();
    // The live store must forget the keys as well as the file, which the second store checks
    // below.
    EXPECT_FALSE(prefs.HasKey("a"));
  }
  FilePrefs reread(folder.path(), log);
  EXPECT_FALSE(reread.HasKey("a"));
  EXPECT_FALSE(reread.HasKey("b"));
}

TEST_F(FilePrefsTest, ACorruptFileLoadsEmptyWithOneLineAndIsReplacedByTheNextChange) {
  // Besides cut or random bytes, the list has valid JSON that is not an object, an array and a
  // bare string. The last text is given its length because it contains a zero byte, where a plain
  // literal would end.
  const std::string damaged[] = {"{\"language\": \"Eng", "[1, 2]", "\"text\"", "", std::string("\0\xff", 2)};
  for (const auto& text : damaged) {
    SCOPED_TRACE(text);
    WriteFile(text);
    // The recorder keeps the lines of the earlier rounds, so only the growth by one can be
    // checked.
    const std::size_t before = recorder.lines().size();
    FilePrefs prefs(folder.path(), log);
    EXPECT_FALSE(prefs.HasKey("language"));
    EXPECT_EQ(recorder.lines().size(), before + 1);
    prefs.SetInt("cultsNumber", 1);
    // A second store is opened while the first is still alive, so the change must have reached the
    // disk in SetInt itself and not in a destructor.
    EXPECT_EQ(FilePrefs(folder.path(), log).GetInt("cultsNumber"), 1);
  }
}

// The copies a damaged load kept beside the store, by name.
std::set<std::string> DamagedCopies(const std::filesystem::path& folder) {
  // Tests compare this set before and after a load, since the middle part of the name differs from
  // copy to copy.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("preferences.damaged-") && name.ends_with(".json")) names.insert(name);
  }
  return names;
}

// Every line that still reads as an entry is kept, the file itself is kept beside (a copy for
// each damaged start, however close together), and the store on disk is whole for the next start.
TEST_F(FilePrefsTest, ADamagedFileIsKeptBesideWithEveryEntryStillReadable) {
  // Recovery goes line by line. In the first case the two finished lines survive and the cut one
  // is lost; in the second, totalPlayers survives although it comes after the damaged line, so
  // reading must go on past a bad line; in the third nothing is left to keep.
  const struct {
    const char* what;
    std::string text;
    std::map<std::string, std::variant<std::monostate, int, std::string>> kept;
  } cases[] = {
      {"cut inside an entry",
       "{\n  \"cultsNumber\": 2,\n  \"player1Name\": \"Ana\",\n  \"player2Name\": \"Be",
       {{"cultsNumber", 2}, {"player1Name", "Ana"}}},
      {"bytes overwritten in the middle",
       "{\n  \"player1Name\": \"Ana\",\n\x93\xff\"pla\x01yer2Name\": \"Bel\n  \"totalPlayers\": 3\n}",
       {{"player1Name", "Ana"}, {"totalPlayers", 3}}},
      {"random bytes", std::string("\x8f\x01{{]]\0\xfe", 8), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.text);
    // Copies from the earlier cases stay in the folder, so the new one is found as the difference
    // between the two sets.
    const std::set<std::string> before = DamagedCopies(folder.path());
    {
      FilePrefs prefs(folder.path(), log);
      EXPECT_TRUE(prefs.LoadedFromDamagedFile());
      for (const auto& [key, value] : c.kept) EXPECT_EQ(prefs.Find(key), value) << key;
      EXPECT_FALSE(prefs.HasKey("player2Name"));
    }
    std::set<std::string> added;
    for (const std::string& name : DamagedCopies(folder.path())) {
      if (!before.contains(name)) added.insert(name);
    }
    // Must stop the test on failure, because the next line dereferences the first element.
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(services::ReadWholeFile(folder.path() / *added.begin()), c.text);
    // No value was set in the block above, so a clean second load shows that the store was
    // rewritten whole without waiting for a change.
    FilePrefs reread(folder.path(), log);
    EXPECT_FALSE(reread.LoadedFromDamagedFile());
    for (const auto& [key, value] : c.kept) EXPECT_EQ(reread.Find(key), value) << key;
  }
  EXPECT_NE(recorder.lines().back().find("kept it as preferences.damaged-"), std::string::npos);
}

TEST_F(FilePrefsTest, EntriesThatAreNeitherIntegerNorTextAreDroppedAndTheRestKept) {
  // The number 3000000000 is above 2147483647, the largest 32-bit int, so it is dropped like the
  // entries of other types and not wrapped or cut down.
  WriteFile(R"({"ok": 4, "name": "Bea", "big": 3000000000, "float": 1.5, "flag": true, "list": []})");
  FilePrefs prefs(folder.path(), log);
  EXPECT_EQ(prefs.GetInt("ok"), 4);
  EXPECT_EQ(prefs.GetString("name"), "Bea");
  for (const char* dropped : {"big", "float", "flag", "list"}) EXPECT_FALSE(prefs.HasKey(dropped)) << dropped;
  // One line for each dropped entry, and none about the file as a whole, since it is valid JSON.
  EXPECT_EQ(recorder.lines().size(), 4u);
}

TEST_F(FilePrefsTest, AFailedWriteIsLoggedAndReported) {
  FilePrefs prefs(folder.path(), log);
  // A folder in the place of the file makes writing fail. It is created after the store has
  // loaded, so that the load itself has nothing to complain about.
  std::filesystem::create_directory(File());
  prefs.SetInt("cultsNumber", 2);
  EXPECT_EQ(prefs.GetInt("cultsNumber"), 2) << "the value is kept for this run";
  EXPECT_FALSE(prefs.Save());
  // One line from the write inside SetInt and one from Save, as each failed attempt is logged.
  EXPECT_EQ(recorder.lines().size(), 2u);
}

}  // namespace
}  // namespace ww::headless
