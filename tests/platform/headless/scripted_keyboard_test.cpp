// ScriptedKeyboard: one open keyboard at a time, closed by typing or cancelling.
#include "platform/headless/scripted_keyboard.h"

#include <gtest/gtest.h>

namespace ww::headless {
namespace {

using Status = services::KeyboardHandle::Status;

// Plays the user at a scripted keyboard. Open returns a shared handle that starts Visible, and
// Type or Cancel settles it as Done or Canceled, which the holder sees through the same handle.
// Current gives that handle while it is visible and null once it is settled; with nothing open,
// Type and Cancel return false.
TEST(ScriptedKeyboard, TypingCompletesTheOpenKeyboard) {
  ScriptedKeyboard keyboard;
  EXPECT_EQ(keyboard.Current(), nullptr);
  const auto handle = keyboard.Open("Ana");
  EXPECT_EQ(handle->status, Status::Visible);
  EXPECT_EQ(handle->text, "Ana");
  EXPECT_EQ(keyboard.Current(), handle);
  ASSERT_TRUE(keyboard.Type("Anna Mária"));
  EXPECT_EQ(handle->status, Status::Done);
  EXPECT_EQ(handle->text, "Anna Mária");
  EXPECT_EQ(keyboard.Current(), nullptr);
  EXPECT_FALSE(keyboard.Type("again")) << "nothing is open";
  // The refused Type must not reach back into the finished handle.
  EXPECT_EQ(handle->text, "Anna Mária");
}

TEST(ScriptedKeyboard, CancelKeepsTheTextAndClosesTheKeyboard) {
  ScriptedKeyboard keyboard;
  const auto handle = keyboard.Open("draft");
  ASSERT_TRUE(keyboard.Cancel());
  EXPECT_EQ(handle->status, Status::Canceled);
  EXPECT_EQ(handle->text, "draft");
  EXPECT_EQ(keyboard.Current(), nullptr);
  EXPECT_FALSE(keyboard.Cancel());
}

TEST(ScriptedKeyboard, OpeningAgainCancelsTheOneStillVisibleButNotAFinishedOne) {
  ScriptedKeyboard keyboard;
  const auto first = keyboard.Open("one");
  // The first keyboard is still visible here, so this call has to settle it as Canceled before
  // taking its place.
  const auto second = keyboard.Open("two");
  EXPECT_EQ(first->status, Status::Canceled);
  EXPECT_EQ(second->status, Status::Visible);
  EXPECT_EQ(keyboard.Current(), second);
  ASSERT_TRUE(keyboard.Type("done"));
  // The second handle is already Done, and opening a third must not overwrite that result with
  // Canceled.
  const auto third = keyboard.Open("");
  EXPECT_EQ(second->status, Status::Done);
  EXPECT_EQ(keyboard.Current(), third);
}

}  // namespace
}  // namespace ww::headless
