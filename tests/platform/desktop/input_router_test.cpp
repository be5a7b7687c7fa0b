// Pointer input from the window: pixels map through the letterbox onto the canvas, the wheel
// scrolls the scroll view or the open option list under the pointer.
#include "platform/desktop/input_router.h"

#include <gtest/gtest.h>

#include "platform/core/app.h"
#include "platform/desktop/text_stack.h"

namespace ww::desktop {
namespace {

constexpr const char* kLayout = R"({"widgets": [
  {"type": "Button", "name": "corner", "anchor": [0, 0], "pivot": [0, 0], "size": [100, 100]},
  {"type": "ScrollView", "name": "list", "anchor": [0, 0], "pivot": [0, 0], "pos": [500, 0], "size": [400, 300],
   "children": [{"type": "Panel", "name": "listContent", "anchor": [0.5, 0], "pivot": [0.5, 0], "size": [400, 1000]}]},
  {"type": "Dropdown", "name": "choice", "anchor": [0, 0], "pivot": [0, 0], "pos": [1000, 0], "size": [300, 60],
   "optionHeight": 50, "visibleOptions": 3, "options": ["a", "b", "c", "d", "e"]}]})";

class InputRouterTest : public testing::Test {
 protected:
  InputRouterTest()
      : stack(app.log()),
        overlay(stack.sprites, stack.text, stack.atlas.pageSize()),
        input(nullptr, overlay) {
    app.scenes().RegisterTest("Input", [this](core::Scene& scene) {
      canvas = &scene.Add<ui::Canvas>(ui::Canvas::kObjectName);
      canvas->AddLayout(ui::Layout::Parse(kLayout, "test"));
      canvas->OnClick("corner", [this] { ++clicks; });
    });
    app.LoadScene("Input");
    app.Frame(0.02);
  }

  core::App app;
  TextStack stack;
  KeyboardOverlay overlay;
  InputRouter input;
  ui::Canvas* canvas = nullptr;
  int clicks = 0;
};

TEST_F(InputRouterTest, PressesLandThroughTheLetterbox) {
  // A square window: the canvas sits between bars 218 pixels high, at 1000/1920 of its size.
  input.Target(canvas, Letterbox::Fit(1000, 1000));
  for (ui::Vec2 pixel : {ui::Vec2{10, 10}, ui::Vec2{10, 230}}) {  // on the top bar, then on the button
    input.Press(pixel);
    app.Frame(0.02);
    input.Release(pixel);
    app.Frame(0.02);
  }
  EXPECT_EQ(clicks, 1);
}

TEST_F(InputRouterTest, TheWheelScrollsWhatIsUnderThePointer) {
  input.Target(canvas, Letterbox::Fit(1920, 1080));
  input.Wheel({700, 100}, -2);
  app.Frame(0.02);
  EXPECT_EQ(canvas->FindAs<ui::ScrollView>("list")->scrollOffset, 2 * InputRouter::kWheelStep);
  auto* choice = canvas->FindAs<ui::Dropdown>("choice");
  choice->Click({});
  input.Wheel({1100, 100}, -1);
  input.Wheel({1100, 100}, -5);
  EXPECT_EQ(choice->firstVisibleOption, 2) << "the list stops at its last option";
  input.Wheel({1100, 100}, 1);
  EXPECT_EQ(choice->firstVisibleOption, 1);
}

}  // namespace
}  // namespace ww::desktop
