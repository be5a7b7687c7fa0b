// The ward's painted pictures: every name the scene file may give has a whole picture, the
// dirty sheet is stained where the clean one is not, and the three covers differ.
#include "ward/ward_pictures.h"

#include <gtest/gtest.h>

namespace ww::ward {
namespace {

TEST(WardPictures, EveryNamedPictureIsWholeAndAnUnknownNameHasNone) {
  for (const char* name :
       {"sheet", "dirtySheet", "coverUnsuccessful", "coverHalfSuccess", "coverSuccessful"}) {
    const auto picture = WardPicture(name);
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_EQ(picture->rgba.size(), static_cast<std::size_t>(picture->width) * picture->height * 4) << name;
  }
  EXPECT_EQ(WardPicture("poster"), nullptr);
}

TEST(WardPictures, DirtySheetIsStainedAndCoversDiffer) {
  EXPECT_NE(WardPicture("sheet")->rgba, WardPicture("dirtySheet")->rgba);
  EXPECT_NE(WardPicture("coverUnsuccessful")->rgba, WardPicture("coverHalfSuccess")->rgba);
  EXPECT_NE(WardPicture("coverHalfSuccess")->rgba, WardPicture("coverSuccessful")->rgba);
}

}  // namespace
}  // namespace ww::ward
