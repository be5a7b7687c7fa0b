// The order in which the programs look for their assets and content, and what stops them.
#include "app/resource_folders.h"

#include <gtest/gtest.h>

#include "platform/services/temp_folder.h"

namespace ww::app {
namespace {

// Four candidate folders, each holding the marker unless a case says it is empty.
class FolderSearchTest : public ::testing::Test {
 protected:
  FolderSearchTest() {
    for (const char* name : {"flag", "environment", "installed", "source"}) {
      // The "scenes" subfolder is the marker that FindFolder looks for.
      std::filesystem::create_directories(root.path() / name / "scenes");
    }
    // This folder exists but lacks the marker, so a case using it tests the marker and not a
    // missing path.
    std::filesystem::create_directories(root.path() / "empty");
  }
  std::filesystem::path At(const char* name) const { return root.path() / name; }
  FolderSearch Search() const {
    // The flag and the environment value start empty, which leaves the installed folder and the
    // source tree as candidates.
    return {"assets", "scenes", {}, "WORDWARD_ASSETS", {}, At("installed"), At("source")};
  }

  testing::TempFolder root;
};

TEST_F(FolderSearchTest, EachPlaceWinsOverTheOnesAfterIt) {
  auto search = Search();
  search.flag = At("flag");
  search.environment = At("environment").string();
  EXPECT_EQ(FindFolder(search).folder, At("flag"));
  search.flag.clear();
  EXPECT_EQ(FindFolder(search).folder, At("environment"));
  search.environment.clear();
  EXPECT_EQ(FindFolder(search).folder, At("installed"));
  // A default place without the marker is passed over without an error, unlike an explicit choice.
  // When no place is left, folder and error are both empty.
  search.installed = At("empty");
  EXPECT_EQ(FindFolder(search).folder, At("source"));
  search.sourceTree.clear();
  const auto none = FindFolder(search);
  EXPECT_TRUE(none.folder.empty());
  EXPECT_TRUE(none.error.empty());
}

TEST_F(FolderSearchTest, AnExplicitChoiceWithoutTheMarkerIsAnErrorNamingIt) {
  struct Case {
    const char* how;
    bool byFlag;
  };
  for (const Case& c : {Case{"--assets", true}, Case{"WORDWARD_ASSETS", false}}) {
    SCOPED_TRACE(c.how);
    auto search = Search();
    if (c.byFlag) {
      search.flag = At("empty");
    } else {
      search.environment = At("empty").string();
    }
    const auto choice = FindFolder(search);
    EXPECT_TRUE(choice.folder.empty());
    EXPECT_NE(choice.error.find(At("empty").string()), std::string::npos) << choice.error;
    EXPECT_NE(choice.error.find(c.how), std::string::npos) << choice.error;
  }
}

TEST_F(FolderSearchTest, ARelativeChoiceIsMadeAbsolute) {
  auto search = Search();
  const auto before = std::filesystem::current_path();
  // The working directory belongs to the whole process. It is put back even if the check fails,
  // since EXPECT does not leave the test, so later tests do not start inside a temporary folder.
  std::filesystem::current_path(root.path());
  search.flag = "flag";
  EXPECT_EQ(FindFolder(search).folder, At("flag"));
  std::filesystem::current_path(before);
}

}  // namespace
}  // namespace ww::app
