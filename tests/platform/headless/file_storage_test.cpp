// FileStorage: files under one root, refused paths, listings, and writes that survive a crash.
#include "platform/headless/file_storage.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/file_io.h"
#include "platform/services/temp_folder.h"

namespace ww::headless {
namespace {

namespace fs = std::filesystem;
using services::StorageEntry;

class FileStorageTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  // The root is a subfolder, so the temporary folder also has room for files that lie outside the
  // root but are still cleaned up with it. It uses folder, which must be declared first.
  FileStorage storage{folder.path() / "data"};
};

TEST_F(FileStorageTest, WritesAndReadsWholeFilesWithOrWithoutALeadingSlash) {
  // The Languages folder does not exist yet, so Write has to create missing parents.
  ASSERT_TRUE(storage.Write("/Languages/english.xml", "<texts/>"));
  EXPECT_EQ(storage.Read("Languages/english.xml"), "<texts/>");
  EXPECT_EQ(storage.Read("/Languages/english.xml"), "<texts/>");
  EXPECT_TRUE(storage.Exists("Languages"));
  EXPECT_FALSE(storage.Exists("Languages/hungarian.xml"));
  EXPECT_FALSE(storage.Read("Languages/hungarian.xml").has_value());
  EXPECT_EQ(fs::path(*storage.FullPath("/Languages/english.xml")),
            folder.path() / "data" / "Languages" / "english.xml");
  EXPECT_EQ(storage.FileUrl("Ana.jpg"), "file://" + (folder.path() / "data" / "Ana.jpg").string());
  // The name is taken literally and escaped once: each percent sign becomes %25, the space %20 and
  // the question mark %3F. So "%2E%2E" turns into "%252E%252E" and decodes back to the file's own
  // name, not to two dots.
  EXPECT_EQ(storage.FileUrl("%2E%2E %231?.jpg"),
            "file://" + (folder.path() / "data").string() + "/%252E%252E%20%25231%3F.jpg");
}

TEST_F(FileStorageTest, ListsFoldersSortedAndRemovesFilesAndFolders) {
  ASSERT_TRUE(storage.CreateDirectory("/Online/Avatars"));
  ASSERT_TRUE(storage.Write("zeta.wav", "z"));
  ASSERT_TRUE(storage.Write("Ana.jpg", "a"));
  ASSERT_TRUE(storage.Write("Online/Avatars/1.jpg", "1"));
  // The flag marks folders. Avatars is absent because a listing does not go down into subfolders.
  const std::vector<StorageEntry> expected = {{"Ana.jpg", false}, {"Online", true}, {"zeta.wav", false}};
  EXPECT_EQ(storage.List("/"), expected);
  EXPECT_TRUE(storage.List("missing").empty());

  EXPECT_TRUE(storage.Remove("Online"));
  EXPECT_FALSE(storage.Exists("Online/Avatars/1.jpg"));
  EXPECT_TRUE(storage.Remove("/zeta.wav"));
  EXPECT_FALSE(storage.Remove("zeta.wav")) << "nothing left to remove";
  EXPECT_FALSE(storage.Remove("/")) << "the root stays";
  // This path climbs back to the root itself, so it has to be refused like the plain slash above.
  EXPECT_FALSE(storage.Remove("Online/.."));
  EXPECT_EQ(storage.List(""), (std::vector<StorageEntry>{{"Ana.jpg", false}}));
}

TEST_F(FileStorageTest, EveryCallRefusesAPathThatLeavesTheRoot) {
  // The target really exists, so a refusal below comes from the path check and not from a missing
  // file.
  fs::create_directories(folder.path() / "outside");
  std::ofstream(folder.path() / "outside" / "secret.txt") << "secret";
  // The third path starts inside the root but goes one step down and two up, so looking only at
  // how a path begins would let it through.
  const char* escapes[] = {"../outside/secret.txt", "/../outside/secret.txt",
                           "Languages/../../outside/secret.txt", "../outside"};
  for (const char* path : escapes) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(storage.Read(path).has_value());
    EXPECT_FALSE(storage.Write(path, "overwritten"));
    EXPECT_FALSE(storage.CreateDirectory(std::string(path) + "/new"));
    EXPECT_FALSE(storage.Exists(path));
    EXPECT_FALSE(storage.Remove(path));
    EXPECT_TRUE(storage.List(path).empty());
    EXPECT_FALSE(storage.FullPath(path).has_value());
    EXPECT_FALSE(storage.FileUrl(path).has_value());
  }
  // The calls returning false is not enough; the file outside must be untouched and no folder made
  // there.
  EXPECT_EQ(services::ReadWholeFile(folder.path() / "outside" / "secret.txt"), "secret");
  EXPECT_FALSE(fs::exists(folder.path() / "outside" / "new"));
}

// Waits (bounded) until the folder holds a temporary file of an atomic write.
bool WaitForTemporaryFile(const fs::path& folder) {
  // The limit turns a writer that never starts into a false result instead of a hang, and the
  // short sleep makes it likely to catch the file while the write is still going.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (services::IsAtomicWriteTemporary(entry.path().filename().string())) return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

TEST_F(FileStorageTest, AWriterKilledMidWriteLeavesTheOldFile) {
  ASSERT_TRUE(storage.Write("save.xml", "old save"));
  // The writer is a separate process, because only a process can be killed in the middle of a
  // write without taking the test with it.
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    // Large enough that the write is still going long after its temporary file appears.
    const std::string payload(std::size_t{256} << 20, 'n');
    // The child leaves through _exit right after this, so it does not unwind the fixture, whose
    // temporary folder the parent still needs.
    FileStorage(folder.path() / "data").Write("save.xml", payload);
    ::_exit(0);
  }
  const bool sawTemporary = WaitForTemporaryFile(folder.path() / "data");
  ::kill(writer, SIGKILL);
  int status = 0;
  ::waitpid(writer, &status, 0);
  // Checked only after the child is killed and reaped, so a failure here leaves no writer running.
  ASSERT_TRUE(sawTemporary);
  // A writer that ended by itself would have replaced the file, and the checks below would say
  // nothing about an interrupted write.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer finished before the kill";

  EXPECT_EQ(storage.Read("save.xml"), "old save");
  // Whatever the killed writer left behind must not show up as an entry of the storage.
  EXPECT_EQ(storage.List(""), (std::vector<StorageEntry>{{"save.xml", false}}));
  // The remains of the interrupted write must not block the next one either.
  ASSERT_TRUE(storage.Write("save.xml", "new save"));
  EXPECT_EQ(FileStorage(folder.path() / "data").Read("save.xml"), "new save");
}

}  // namespace
}  // namespace ww::headless
