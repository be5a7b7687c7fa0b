// The desktop keyboard: typing and keys edit the overlay's text, Enter hands it to the game as
// done, Escape cancels keeping the old text, and the overlay's buttons and the input router
// keep presses away from the widgets underneath.
#include <gtest/gtest.h>

#include "platform/core/app.h"
#include "platform/desktop/desktop_keyboard.h"
#include "platform/desktop/input_router.h"
#include "platform/desktop/keyboard_overlay.h"
#include "platform/desktop/text_stack.h"

namespace ww::desktop {
namespace {

using Status = services::KeyboardHandle::Status;
using Key = DesktopKeyboard::Key;

// The text runs "word", "words", then "word" again once the selected "s" is cut, and two pastes
// make "wordss". The cut must replace "board" on the clipboard, or the pastes would insert that
// instead.
TEST(DesktopKeyboardTest, EnterReportsTheTypedTextAndEscapeKeepsTheOld) {
  std::vector<bool> textInput;
  std::string clipboard = "board";
  DesktopKeyboard keyboard({[&](bool on) { textInput.push_back(on); }, [&] { return clipboard; },
                            [&](const std::string& text) { clipboard = text; }});
  auto first = keyboard.Open("word");
  keyboard.Type("s");
  // The true makes the caret select as it moves, which gives the cut its "s".
  keyboard.Press(Key::Left, true);
  keyboard.Press(Key::Cut, false);
  keyboard.Press(Key::Paste, false);
  keyboard.Press(Key::Paste, false);
  keyboard.Press(Key::Enter, false);
  EXPECT_EQ(first->status, Status::Done);
  EXPECT_EQ(first->text, "wordss");
  EXPECT_FALSE(keyboard.visible());

  auto second = keyboard.Open("ward");
  keyboard.Type("en");
  // Opened while the second is still up: that one ends as canceled with the text it was opened
  // with, and the typed "en" is lost.
  auto third = keyboard.Open("other");
  EXPECT_EQ(second->status, Status::Canceled) << "opening another keyboard cancels the one open";
  EXPECT_EQ(second->text, "ward");
  keyboard.Press(Key::Escape, false);
  EXPECT_EQ(third->status, Status::Canceled);
  // One on and one off for each of the three openings. When the third replaces the second, the off
  // comes before the new on, so text input ends up off.
  EXPECT_EQ(textInput, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST(DesktopKeyboardTest, OpeningWithASelectionLetsTheFirstKeyReplaceIt) {
  DesktopKeyboard keyboard;
  // The end is given in bytes: "Zoë" has three letters but four bytes in UTF-8, and a count of
  // letters would stop in the middle of the "ë".
  auto handle = keyboard.OpenSelected("Zoë", 0, std::string("Zoë").size());
  EXPECT_EQ(keyboard.editor().Selected(), "Zoë");
  keyboard.Type("Bob");
  keyboard.Press(Key::Enter, false);
  EXPECT_EQ(handle->text, "Bob");
}

TEST(DesktopKeyboardTest, AKeyboardTheGameLetGoOfCloses) {
  DesktopKeyboard keyboard;
  // The returned handle is dropped at the end of this statement, so by the next Poll nobody in the
  // game holds it and the keyboard closes. A test that polls and wants the keyboard to stay open
  // must keep the handle.
  keyboard.Open("x");
  keyboard.Poll(0.02);
  EXPECT_FALSE(keyboard.visible());
}

class OverlayTest : public testing::Test {
 protected:
  // The scene callback is what sets canvas, so the load and the first frame come last and the
  // tests find it ready.
  OverlayTest() : stack(app.log()), overlay(stack.sprites, stack.text, stack.atlas.pageSize()) {
    stack.fonts.AddDefaultFamilies();
    app.services().Set<services::Keyboard>(std::make_unique<DesktopKeyboard>());
    app.scenes().RegisterTest("Field", [this](core::Scene& scene) {
      canvas = &scene.Add<ui::Canvas>(ui::Canvas::kObjectName);
      canvas->AddLayout(ui::Layout::Parse(R"({"widgets": [
        {"type": "InputField", "name": "name", "anchor": [0, 0], "pivot": [0, 0], "size": [1920, 1080]}]})",
                                          "test"));
    });
    app.LoadScene("Field");
    app.Frame(0.02);
  }
  // The cast holds because the constructor registered a DesktopKeyboard under this interface.
  DesktopKeyboard& Keyboard() { return static_cast<DesktopKeyboard&>(app.Get<services::Keyboard>()); }
  // A tap at a canvas point, through a window of 1280 × 720 pixels.
  void Tap(InputRouter& input, ui::Vec2 canvasPoint) {
    input.Target(canvas, Letterbox::Fit(1280, 720));
    // The canvas is 1920 × 1080, so a window of 1280 × 720 shows it at two thirds with no bars:
    // the point (300, 900) becomes the pixel (200, 600).
    const ui::Vec2 pixel = canvasPoint * (2.0f / 3);
    input.Press(pixel);
    // A frame between press and release lets the widgets see the button held before it is let go.
    app.Frame(0.02);
    input.Release(pixel);
    app.Frame(0.02);
  }

  core::App app;
  TextStack stack;
  KeyboardOverlay overlay;
  // Separate from the keyboard registered with the app, which Keyboard() returns. The caret test
  // drives this one directly, with no router or frames.
  DesktopKeyboard keyboard;
  ui::Canvas* canvas = nullptr;
};

TEST_F(OverlayTest, ATapOnAFieldOpensTheOverlayAndDoneFillsTheField) {
  InputRouter input(&Keyboard(), overlay);
  Tap(input, {300, 900});
  ASSERT_TRUE(Keyboard().visible());
  Keyboard().Type("Ana");
  Tap(input, {300, 900});  // on the dimmed backdrop: the field underneath must not see it
  EXPECT_TRUE(Keyboard().visible());
  const LocalRect done = KeyboardOverlay::kDone;
  // The button's rect is in canvas units, and Tap turns its centre into window pixels.
  Tap(input, {done.x + done.width / 2, done.y + done.height / 2});
  EXPECT_FALSE(Keyboard().visible());
  EXPECT_EQ(canvas->FindAs<ui::InputField>("name")->text, "Ana");
}

TEST_F(OverlayTest, CancelLeavesTheFieldAsItWas) {
  InputRouter input(&Keyboard(), overlay);
  canvas->FindAs<ui::InputField>("name")->text = "Béla";
  Tap(input, {300, 900});
  Keyboard().Type("x");
  const LocalRect cancel = KeyboardOverlay::kCancel;
  // Ten units in from the corner, so that the tap lands inside the button and not on its edge.
  Tap(input, {cancel.x + 10, cancel.y + 10});
  EXPECT_FALSE(Keyboard().visible());
  EXPECT_EQ(canvas->FindAs<ui::InputField>("name")->text, "Béla");
}

TEST_F(OverlayTest, ATapInTheFieldMovesTheCaret) {
  keyboard.Open("Wordward");
  const LocalRect field = KeyboardOverlay::kField;
  // Just inside the left edge the caret goes before the first letter. Just inside the right edge,
  // past the end of the text, it goes after the last of the eight.
  overlay.Press(keyboard, {field.x + 2, field.y + field.height / 2});
  EXPECT_EQ(keyboard.editor().caret(), 0u);
  overlay.Press(keyboard, {field.Right() - 2, field.y + field.height / 2});
  EXPECT_EQ(keyboard.editor().caret(), 8u);
  DrawList list;
  overlay.Paint(keyboard, list, 1, 0);
  EXPECT_FALSE(list.vertices().empty());
}

}  // namespace
}  // namespace ww::desktop
