// Editing typed text: the caret steps and deletes whole characters (accents, vowel signs), a
// selection is replaced by what is typed, control characters and text past the limit are dropped.
#include "platform/desktop/text_editor.h"

#include <gtest/gtest.h>

#include <functional>

namespace ww::desktop {
namespace {

TEST(TextEditorTest, EditsByWholeCharacters) {
  struct Case {
    const char* start;
    std::function<void(TextEditor&)> edit;
    const char* text;
    std::size_t caret;
  };
  const Case cases[] = {
      {"wrd", [](TextEditor& e) { e.Left(false), e.Left(false), e.Insert("o"); }, "word", 2},
      // e and a combining acute are one character.
      {"cafe\xCC\x81", [](TextEditor& e) { e.Backspace(); }, "caf", 3},
      // ka with the vowel sign i is one character too.
      {"\xE0\xA4\x95\xE0\xA4\xBF", [](TextEditor& e) { e.Left(false); }, "\xE0\xA4\x95\xE0\xA4\xBF", 0},
      {"őrző", [](TextEditor& e) { e.Home(false), e.Delete(); }, "rző", 0},
      {"ward", [](TextEditor& e) { e.Left(true), e.Left(true), e.Insert("ld"); }, "wald", 4},
      {"ward", [](TextEditor& e) { e.SelectAll(), e.Insert("x"); }, "x", 1},
      {"ab", [](TextEditor& e) { e.Insert("c\nd\te"); }, "abcde", 5},
      {"ő", [](TextEditor& e) { e.Place(1, false), e.Insert("x"); }, "xő", 1},
  };
  for (const Case& c : cases) {
    TextEditor editor(c.start);
    c.edit(editor);
    EXPECT_EQ(editor.text(), c.text) << c.start;
    EXPECT_EQ(editor.caret(), c.caret) << c.start;
    EXPECT_FALSE(editor.HasSelection()) << c.start;
  }
}

TEST(TextEditorTest, TheLimitCountsCodePoints) {
  TextEditor editor("őr");
  editor.limit = 5;
  editor.Insert("zőke");
  EXPECT_EQ(editor.text(), "őrzők");
  editor.Insert("x");
  EXPECT_EQ(editor.text(), "őrzők");
}

TEST(TextEditorTest, ShiftMovesSelectTheTextBetween) {
  TextEditor editor("ward");
  editor.Home(false);
  editor.Right(true);
  editor.Right(true);
  EXPECT_EQ(editor.Selected(), "wa");
  editor.Right(false);
  EXPECT_EQ(editor.caret(), 2u) << "an arrow without shift ends the selection at its edge";
}

}  // namespace
}  // namespace ww::desktop
