// The cache of things made from files: made once while the file stays as it was, made again when
// it changes, a failure never kept, and one cache of a kind for each App.
#include "platform/services/file_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/services/file_io.h"
#include "platform/services/temp_folder.h"

namespace ww::services {
namespace {

namespace fs = std::filesystem;

struct Counted {
  FileCache<std::string> cache;
  int made = 0;

  std::shared_ptr<const std::string> Get(const fs::path& file) {
    return cache.Get(file, [this](const fs::path& path) -> std::shared_ptr<const std::string> {
      ++made;
      auto text = ReadWholeFile(path);
      return text ? std::make_shared<const std::string>(*text) : nullptr;
    });
  }
};

TEST(FileCache, MakesOnceWhileTheFileIsUnchangedAndAgainWhenItChanges) {
  testing::TempFolder folder;
  const fs::path file = folder.path() / "layout.json";
  ASSERT_TRUE(WriteFileAtomically(file, "first"));
  Counted counted;
  const auto first = counted.Get(file);
  EXPECT_EQ(counted.Get(file), first);
  EXPECT_EQ(counted.made, 1);

  ASSERT_TRUE(WriteFileAtomically(file, "second, longer"));
  EXPECT_EQ(*counted.Get(file), "second, longer");
  // A rewrite of the same size is told by its modification time.
  ASSERT_TRUE(WriteFileAtomically(file, "second, LONGER"));
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
  EXPECT_EQ(*counted.Get(file), "second, LONGER");
  EXPECT_EQ(counted.made, 3);
}

TEST(FileCache, AFileThatCannotBeMadeIsTriedAgain) {
  testing::TempFolder folder;
  const fs::path file = folder.path() / "sound.wav";
  Counted counted;
  EXPECT_EQ(counted.Get(file), nullptr);
  ASSERT_TRUE(WriteFileAtomically(file, "now here"));
  EXPECT_EQ(*counted.Get(file), "now here");
  EXPECT_EQ(counted.made, 2);
}

// Two devices of one process keep their own caches; one device asks for the same one each time.
TEST(FileCacheService, IsEachAppsOwn) {
  core::ServiceRegistry first, second;
  FileCache<std::string>& kept = FileCacheService<std::string>::Of(first);
  EXPECT_EQ(&FileCacheService<std::string>::Of(first), &kept);
  EXPECT_NE(&FileCacheService<std::string>::Of(second), &kept);
  EXPECT_NE(static_cast<void*>(&FileCacheService<int>::Of(first)), static_cast<void*>(&kept));
}

}  // namespace
}  // namespace ww::services
