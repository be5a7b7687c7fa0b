// Whole-file reading and atomic writing on the real file system.
#include "platform/services/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/temp_folder.h"

namespace ww::services {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNothingElseBehind) {
  testing::TempFolder folder;
  const fs::path file = folder.path() / "save.xml";
  const std::string binary("a\0b\xff\n", 5);
  ASSERT_TRUE(WriteFileAtomically(file, "first version, longer than the second"));
  ASSERT_TRUE(WriteFileAtomically(file, binary));
  EXPECT_EQ(ReadWholeFile(file), binary);
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"save.xml"});
  ASSERT_TRUE(WriteFileAtomically(file, ""));
  EXPECT_EQ(ReadWholeFile(file), "");
}

TEST(WriteFileAtomically, FailsWithoutTouchingAnythingWhenItCannotFinish) {
  testing::TempFolder folder;
  EXPECT_FALSE(WriteFileAtomically(folder.path() / "missing" / "file.txt", "x"));
  fs::create_directory(folder.path() / "taken");
  fs::create_directory(folder.path() / "taken" / "inner");
  EXPECT_FALSE(WriteFileAtomically(folder.path() / "taken", "x"));
  EXPECT_TRUE(fs::is_directory(folder.path() / "taken" / "inner"));
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"taken"});
}

TEST(ReadWholeFile, GivesNothingForMissingFilesAndFolders) {
  testing::TempFolder folder;
  EXPECT_FALSE(ReadWholeFile(folder.path() / "missing.txt").has_value());
  EXPECT_FALSE(ReadWholeFile(folder.path()).has_value());
}

// A listing hides what this matches, so a file of the game's own must never match.
TEST(IsAtomicWriteTemporary, KnowsOnlyTheNamesItsWriterMakes) {
  EXPECT_FALSE(IsAtomicWriteTemporary("preferences.json"));
  EXPECT_FALSE(IsAtomicWriteTemporary(".device-id"));
  EXPECT_FALSE(IsAtomicWriteTemporary("save.ww-tmp-abcdef"));
  EXPECT_FALSE(IsAtomicWriteTemporary(".save.ww-tmp-abc"));
  EXPECT_TRUE(IsAtomicWriteTemporary(".save.xml.ww-tmp-a1B2c3"));
}

}  // namespace
}  // namespace ww::services
