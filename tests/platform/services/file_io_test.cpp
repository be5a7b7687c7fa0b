// Whole-file reading and atomic writing on the real file system.
#include "platform/services/file_io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/services/temp_folder.h"

namespace ww::services {
namespace {

namespace fs = std::filesystem;

// Lists the direct entries, dot files included, so a temporary file left by a write would show up.
// The order of a directory iterator is unspecified, so compare the result as a list only where at
// most one name is expected.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNothingElseBehind) {
  testing::TempFolder folder;
  const fs::path file = folder.path() / "save.xml";
  // The length is given because a string made from the bare literal would end at the zero byte.
  const std::string binary("a\0b\xff\n", 5);
  // Longer than what replaces it, so a write over the old bytes without truncation would leave a
  // tail.
  ASSERT_TRUE(WriteFileAtomically(file, "first version, longer than the second"));
  ASSERT_TRUE(WriteFileAtomically(file, binary));
  EXPECT_EQ(ReadWholeFile(file), binary);
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"save.xml"});
  ASSERT_TRUE(WriteFileAtomically(file, ""));
  // An empty file reads as an empty text, which differs from the missing value given for a failed
  // read.
  EXPECT_EQ(ReadWholeFile(file), "");
}

TEST(WriteFileAtomically, FailsWithoutTouchingAnythingWhenItCannotFinish) {
  testing::TempFolder folder;
  EXPECT_FALSE(WriteFileAtomically(folder.path() / "missing" / "file.txt", "x"));
  fs::create_directory(folder.path() / "taken");
  fs::create_directory(folder.path() / "taken" / "inner");
  // A folder stands where the file should go, so the write has to fail, keep the folder's contents
  // and take its own temporary away.
  EXPECT_FALSE(WriteFileAtomically(folder.path() / "taken", "x"));
  EXPECT_TRUE(fs::is_directory(folder.path() / "taken" / "inner"));
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"taken"});
}

TEST(ReadWholeFile, GivesNothingForMissingFilesAndFolders) {
  testing::TempFolder folder;
  EXPECT_FALSE(ReadWholeFile(folder.path() / "missing.txt").has_value());
  // On POSIX systems a folder can often be opened for reading and fails only at the read, so a
  // successful open proves nothing.
  EXPECT_FALSE(ReadWholeFile(folder.path()).has_value());
}

// A listing hides what this matches, so a file of the game's own must never match.
TEST(IsAtomicWriteTemporary, KnowsOnlyTheNamesItsWriterMakes) {
  EXPECT_FALSE(IsAtomicWriteTemporary("preferences.json"));
  EXPECT_FALSE(IsAtomicWriteTemporary(".device-id"));
  // The marker alone is not enough: this name lacks the leading dot, and the next has three
  // characters after the marker where the accepted one has six.
  EXPECT_FALSE(IsAtomicWriteTemporary("save.ww-tmp-abcdef"));
  EXPECT_FALSE(IsAtomicWriteTemporary(".save.ww-tmp-abc"));
  EXPECT_TRUE(IsAtomicWriteTemporary(".save.xml.ww-tmp-a1B2c3"));
}

// A temporary file is stale once its writer can no longer be running: older than the age given.
TEST(RemoveStaleTemporaries, RemovesOnlyOldTemporariesInEveryFolder) {
  testing::TempFolder folder;
  const fs::path root = folder.path();
  fs::create_directories(root / "Dictionaries");
  // Two minutes is past the limit of 60 seconds used below, while a file just written is well
  // within it.
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  const struct {
    fs::path path;
    bool old;
    bool removed;
  } files[] = {
      {root / ".save.xml.ww-tmp-a1B2c3", true, true},
      {root / "Dictionaries" / ".Animals.txt.ww-tmp-Zz9yY8", true, true},
      {root / ".autosave.xml.ww-tmp-q1w2e3", false, false},  // a write going on now
      {root / "save.xml", true, false},
      {root / ".device-id", true, false},
  };
  for (const auto& f : files) {
    std::ofstream(f.path) << "x";
    // The unnamed stream above is closed at the end of its statement; setting the time before the
    // close could let the final write renew it.
    if (f.old) fs::last_write_time(f.path, old);
  }
  // One of the two lies in a subfolder, so the sweep has to go down the tree.
  EXPECT_EQ(RemoveStaleTemporaries(root, std::chrono::seconds(60)), 2u);
  for (const auto& f : files) EXPECT_EQ(fs::exists(f.path), !f.removed) << f.path;
  EXPECT_EQ(RemoveStaleTemporaries(root / "missing", std::chrono::seconds(60)), 0u);
}

}  // namespace
}  // namespace ww::services
