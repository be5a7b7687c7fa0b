// The desktop image picker: where it starts, what it lists, and a pick through its own buttons
// on a real canvas, including leaving the scene while it is open.
#include "platform/desktop/picture_browser.h"

#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <map>

#include "platform/services/temp_folder.h"

namespace ww::desktop {
namespace {

namespace fs = std::filesystem;

// The parent folders are made first because an ofstream does not create them and would write
// nothing without a word. The default text is no picture, so tests that list such files show that
// names decide, not contents.
void Touch(const fs::path& file, const std::string& text = "x") {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

struct StartCase {
  const char* what;
  const char* userDirs;  // the user-dirs.dirs line, or null for no file
  bool makePictures;
  const char* expected;  // relative to the home folder
};

// GoogleTest finds this overload through the type's namespace and prints the case's description in
// place of its raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.what; }

class StartFolders : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartFolders, FollowTheUserDirsThenPicturesThenHome) {
  const testing::TempFolder home;
  // Made in every case, so that "Fotos" can be found on disk; "Gone" never is, which sends that
  // case on to Pictures.
  fs::create_directories(home.path() / "Fotos");
  if (GetParam().makePictures) fs::create_directories(home.path() / "Pictures");
  if (GetParam().userDirs) Touch(home.path() / ".config" / "user-dirs.dirs", GetParam().userDirs);
  const std::string homeText = home.path().string();
  // Answers for HOME alone and returns null for the rest, so the variables of the machine running
  // the tests cannot change the outcome. homeText lives outside the lambda because the returned
  // pointer points into it.
  const auto getenv = [&](const char* name) -> const char* {
    return std::string_view(name) == "HOME" ? homeText.c_str() : nullptr;
  };
  // An empty expected means the home folder itself. Appending "" to a path would add a trailing
  // separator, and the comparison would fail.
  const fs::path expected = *GetParam().expected ? home.path() / GetParam().expected : home.path();
  EXPECT_EQ(PicturesFolder(getenv), expected) << GetParam().what;
}

// The tests are named by index because GoogleTest does not allow the spaces of the descriptions in
// test names.
INSTANTIATE_TEST_SUITE_P(Homes, StartFolders,
                         ::testing::Values(StartCase{"XDG folder", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", true,
                                                     "Fotos"},
                                           StartCase{"XDG folder missing on disk",
                                                     "XDG_PICTURES_DIR=\"$HOME/Gone\"\n", true, "Pictures"},
                                           StartCase{"no user-dirs file", nullptr, true, "Pictures"},
                                           StartCase{"nothing but home", nullptr, false, ""}),
                         [](const auto& test) { return "Case" + std::to_string(test.index); });

TEST(ListPictures, FoldersFirstThenPicturesByNameWithoutHiddenOrOtherFiles) {
  const testing::TempFolder folder;
  for (const char* file : {"b.PNG", "a.jpeg", "C.jpg", "notes.txt", ".hidden.jpg", "archive.jpg.zip"})
    Touch(folder.path() / file);
  fs::create_directories(folder.path() / "zoo");
  fs::create_directories(folder.path() / "Album");
  fs::create_directories(folder.path() / ".cache");
  // Sorting ignores case: by byte value "C.jpg" would come before "a.jpeg". The ending is matched
  // in either case too, and only the last one counts, so "b.PNG" is listed and "archive.jpg.zip"
  // is not.
  EXPECT_EQ(ListPictures(folder.path()),
            (std::vector<PictureEntry>{
                {"Album", true}, {"zoo", true}, {"a.jpeg", false}, {"b.PNG", false}, {"C.jpg", false}}));
  // A folder that does not exist gives an empty list and no exception.
  EXPECT_TRUE(ListPictures(folder.path() / "missing").empty());
}

class Browser : public ::testing::Test {
 protected:
  Browser() {
    app.scenes().Register(0, "Screen",
                          [](core::Scene& scene) { scene.Add<ui::Canvas>(ui::Canvas::kObjectName); });
    app.scenes().Register(1, "Other",
                          [](core::Scene& scene) { scene.Add<ui::Canvas>(ui::Canvas::kObjectName); });
    Touch(folder.path() / "Album" / "ana.jpg");
    Touch(folder.path() / "top.png");
    app.LoadScene("Screen");
    // Runs a frame so that the scene's canvas is there before a test calls canvas(), which
    // dereferences what it finds.
    app.Frame(kFrame);
  }
  // Looked up on each call and not kept, because a scene change brings another canvas.
  ui::Canvas& canvas() { return *app.FindAs<ui::Canvas>(ui::Canvas::kObjectName); }
  // Presses the shown button whose caption is text.
  void Press(const std::string& text) {
    // A caption is a Label whose parent is the Button, so the search goes from the label up.
    // Hidden buttons are passed over, and if several match, the last one visited is pressed.
    ui::Button* found = nullptr;
    ui::ForEachWidget(canvas().root(), [&](ui::Widget& widget) {
      auto* label = dynamic_cast<ui::Label*>(&widget);
      auto* button = label ? dynamic_cast<ui::Button*>(label->parent()) : nullptr;
      if (button && label->text == text && button->ActiveInHierarchy()) found = button;
    });
    ASSERT_NE(found, nullptr) << text;
    canvas().PressWidget(*found);
    Frame();
    canvas().ReleaseWidget(*found);
    Frame();
    // Frame polls the picker before it runs the app, so what the release sets off in the app's
    // frame reaches Poll only in this further one.
    Frame();
  }
  void Frame() {
    picker.Poll(kFrame);
    app.Frame(kFrame);
  }

  static constexpr double kFrame = 1.0 / 60;
  testing::TempFolder folder;
  core::App app;
  // Declared after folder and app because it is built from both, and so it is also destroyed
  // before them.
  PictureBrowser picker{app, folder.path()};
};

TEST_F(Browser, GoesIntoAFolderAndPicksAFile) {
  const auto pick = picker.Open(services::ImageSource::kGallery);
  ASSERT_NE(canvas().Find("pictureBrowser"), nullptr);
  // Folders carry a slash after their name in the caption; files such as "ana.jpg" do not.
  Press("Album/");
  EXPECT_EQ(canvas().FindAs<ui::Label>("pictureBrowserFolder")->text, (folder.path() / "Album").string());
  Press("ana.jpg");
  EXPECT_EQ(pick->status, services::ImagePick::Status::Picked);
  EXPECT_EQ(pick->path, (folder.path() / "Album" / "ana.jpg").string());
  EXPECT_EQ(canvas().Find("pictureBrowser"), nullptr) << "the overlay is gone";
}

TEST_F(Browser, UpAndCancel) {
  // Asking for the camera opens the same browser, with the same folder and buttons.
  const auto pick = picker.Open(services::ImageSource::kCamera);
  Press("Album/");
  Press("Up");
  EXPECT_EQ(canvas().FindAs<ui::Label>("pictureBrowserFolder")->text, folder.path().string());
  Press("Cancel");
  EXPECT_EQ(pick->status, services::ImagePick::Status::Canceled);
  EXPECT_TRUE(pick->path.empty());
}

TEST_F(Browser, ASceneChangeCancelsAndANewOpeningCancelsTheOldOne) {
  const auto first = picker.Open(services::ImageSource::kGallery);
  // Only one pick is open at a time: this call cancels the first at once, before any frame has
  // run.
  const auto second = picker.Open(services::ImageSource::kGallery);
  EXPECT_EQ(first->status, services::ImagePick::Status::Canceled);
  app.LoadScene("Other");
  Frame();
  // The first Frame polls before the app has run a frame since the load; this one polls after it,
  // so the picker can notice that its scene has gone.
  Frame();
  EXPECT_EQ(second->status, services::ImagePick::Status::Canceled);
  EXPECT_EQ(canvas().Find("pictureBrowser"), nullptr);
}

}  // namespace
}  // namespace ww::desktop
