// Pointer routing on the canvas: clicks reach the top-most receiver, drags beyond the threshold
// are no clicks, non-interactable widgets swallow presses, and lookup prefers the shown widget.
#include <gtest/gtest.h>

#include "platform/core/app.h"
#include "platform/ui/canvas.h"

namespace ww::ui {
namespace {

// Drives a canvas with pointer presses, moves and releases and checks which handlers ran and what
// state the widgets are in. This layout is shared by the tests and its coordinates matter: "under"
// spans x 100 to 500 and "over" 300 to 700, so they overlap from 300 to 500. Two buttons named
// okButton lie at the same place, one inside the popup and one inactive at the top level. The
// fixture builds the canvas when its scene loads and records clicks by name, in order.
constexpr const char* kLayout = R"({
  "widgets": [
    {"type": "Button", "name": "under", "anchor": [0, 0], "pivot": [0, 0], "pos": [100, 100], "size": [400, 200]},
    {"type": "Button", "name": "over", "anchor": [0, 0], "pivot": [0, 0], "pos": [300, 100], "size": [400, 200],
     "children": [{"type": "Label", "name": "overText", "stretch": true, "size": [0, 0], "text": "Over"}]},
    {"type": "Button", "name": "locked", "anchor": [0, 0], "pivot": [0, 0], "pos": [100, 400], "size": [200, 100],
     "interactable": false},
    {"type": "Panel", "name": "popup", "anchor": [0, 0], "pivot": [0, 0], "pos": [1000, 0], "size": [900, 900],
     "order": 5, "children": [
       {"type": "Button", "name": "okButton", "anchor": [0, 0], "pivot": [0, 0], "size": [200, 100]}]},
    {"type": "Button", "name": "okButton", "anchor": [0, 0], "pivot": [0, 0], "pos": [1000, 0], "size": [200, 100],
     "active": false},
    {"type": "ScrollView", "name": "list", "anchor": [0, 0], "pivot": [0, 0], "pos": [100, 600], "size": [400, 300],
     "children": [{"type": "Panel", "name": "listContent", "anchor": [0.5, 0], "pivot": [0.5, 0], "size": [400, 1000],
       "children": [{"type": "Button", "name": "item", "anchor": [0.5, 0], "pivot": [0.5, 0], "size": [400, 100]}]}]},
    {"type": "Dropdown", "name": "choice", "anchor": [0, 0], "pivot": [0, 0], "pos": [600, 600], "size": [300, 60],
     "options": ["a", "b", "c"]}
  ]
})";

class CanvasTest : public testing::Test {
 protected:
  // The canvas is built inside the scene's callback, so the pointer is null until the scene has
  // been loaded; tests may use it once SetUp has returned.
  void SetUp() override {
    app.scenes().RegisterTest("Ui", [this](core::Scene& scene) {
      canvas = &scene.Add<Canvas>(Canvas::kObjectName);
      canvas->AddLayout(Layout::Parse(kLayout, "test"));
      for (const char* name : {"under", "over", "locked", "item"}) {
        // The name is captured by value because the loop variable ends with each turn; the literal
        // it points to lives on.
        canvas->OnClick(name, [this, name] { clicks.push_back(name); });
      }
    });
    app.LoadScene("Ui");
    app.Frame(0.02);
  }
  // Runs a frame after the press and another after the release, so the clicks a tap causes are
  // recorded by the time it returns.
  void Tap(Vec2 at) {
    canvas->PointerDown(at);
    app.Frame(0.02);
    canvas->PointerUp(at);
    app.Frame(0.02);
  }
  core::App app;
  Canvas* canvas = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(CanvasTest, PressReachesTheTopMostWidgetThroughItsLabel) {
  Tap({350, 150});  // both buttons here; "over" is later, so on top
  Tap({150, 150});
  EXPECT_EQ(clicks, (std::vector<std::string>{"over", "under"}));
  // Selection follows the latest press, so it has moved on from "over".
  EXPECT_EQ(canvas->pointer().selected, canvas->Find("under"));
}

TEST_F(CanvasTest, OnEachClickBindsEveryButtonOfTheNameShownOrNot) {
  canvas->OnEachClick("okButton", [this] { clicks.push_back("ok"); });
  canvas->OnEachClick("overText", [this] { clicks.push_back("label"); });
  // A name that matches nothing is accepted without an error.
  canvas->OnEachClick("nowhere", [this] { clicks.push_back("nowhere"); });
  Tap({1050, 50});
  // Hides the popup's button through its parent, so the second tap at the same point can reach the
  // top-level one. Activating both buttons below does not bring it back while the popup stays
  // inactive.
  canvas->Find("popup")->SetActive(false);
  auto buttons = canvas->FindAll("okButton");
  ASSERT_EQ(buttons.size(), 2u);
  for (Widget* button : buttons) button->SetActive(true);
  Tap({1050, 50});
  Tap({350, 150});  // the label's button keeps only its own handler
  EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "ok", "over"}));
}

TEST_F(CanvasTest, NonInteractableWidgetSwallowsThePress) {
  Tap({150, 450});
  EXPECT_TRUE(clicks.empty());
  // The press still counts as being on a widget, although no handler ran.
  EXPECT_TRUE(canvas->pointer().overWidget);
}

TEST_F(CanvasTest, ReleaseOutsideOrAfterADragIsNoClick) {
  canvas->PointerDown({150, 150});
  app.Frame(0.02);
  // The button ends at y 300, so this release at 350 is outside it.
  canvas->PointerUp({150, 350});
  app.Frame(0.02);
  canvas->PointerDown({150, 150});
  // The pointer comes back to where it was pressed before the release, yet this is no click:
  // passing the threshold once makes the whole press a drag.
  canvas->PointerMove({150 + Canvas::kDragThreshold + 10, 150});
  canvas->PointerUp({150, 150});
  app.Frame(0.02);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(CanvasTest, DragInsideAScrollViewScrollsItInsteadOfClicking) {
  auto& list = canvas->Require<ScrollView>("list");
  canvas->PointerDown({300, 650});
  canvas->PointerMove({300, 600});
  canvas->PointerMove({300, 450});
  canvas->PointerUp({300, 450});
  app.Frame(0.02);
  EXPECT_TRUE(clicks.empty());
  // The offset is the full way from the press, 650 − 450 = 200; the part of the movement below the
  // drag threshold is not lost.
  EXPECT_FLOAT_EQ(list.scrollOffset, 200);
  list.ScrollBy(5000);
  EXPECT_FLOAT_EQ(list.scrollOffset, 700);  // content 1000 high in a view of 300
  // Scrolling by 700 carried the item, 100 high at the start of the content, out from under this
  // point, so hit tests follow the offset.
  EXPECT_FALSE(canvas->Require<Button>("item").Contains({300, 650}));
}

TEST_F(CanvasTest, ExpandedDropdownPicksTheOptionUnderThePress) {
  auto& choice = canvas->Require<Dropdown>("choice");
  Tap({700, 630});
  ASSERT_TRUE(choice.expanded);
  // The option rows start where the dropdown ends, at y 660, and are 64 high. The press at 798
  // lies between 788 and 852, the row with index 2.
  Tap({700, 660 + 64 * 2 + 10});  // third option row
  EXPECT_FALSE(choice.expanded);
  EXPECT_EQ(choice.value, 2);
  EXPECT_EQ(choice.Caption(), "c");
}

TEST_F(CanvasTest, LookupPrefersTheShownWidgetAndReportsAmbiguity) {
  Widget* shown = canvas->Find("okButton");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->parent()->name(), "popup");
  canvas->Require<Button>("okButton");  // the first of the name, for binding at load
  // FindAll keeps tree order, so index 1 is the top-level button, which comes after the popup in
  // the layout. With both shown, Find gives null and Resolve says why.
  canvas->FindAll("okButton")[1]->SetActive(true);
  EXPECT_EQ(canvas->Find("okButton"), nullptr);
  EXPECT_NE(canvas->Resolve("okButton").error.find("2 shown widgets"), std::string::npos);
  // None shown: the first in the tree, as before a second screen reused the name.
  for (Widget* button : canvas->FindAll("okButton")) button->SetActive(false);
  EXPECT_EQ(canvas->Find("okButton"), canvas->FindAll("okButton").front());
  EXPECT_THROW(canvas->Require<Button>("nothing"), std::runtime_error);
}

TEST_F(CanvasTest, SortingOrderDrawsALayerAboveLaterSiblings) {
  const auto order = canvas->DrawOrder();
  auto position = [&](const char* name) {
    return std::find(order.begin(), order.end(), canvas->FindAll(name).front()) - order.begin();
  };
  // The popup comes before the dropdown in the layout; its order of 5 is what lifts it above.
  EXPECT_GT(position("popup"), position("choice"));
  // Children are lifted along with their parent, so the popup's button is drawn last.
  EXPECT_EQ(order.back()->name(), "okButton");
}

TEST_F(CanvasTest, ATakenChildMovesUnderAnotherParentWithItsSubtree) {
  Widget& over = *canvas->Find("over");
  Widget& popup = *canvas->Find("popup");
  // TakeChild hands over ownership without moving the object, so the reference stays valid. Until
  // the widget is added again it has no parent, and lookup does not find its subtree.
  std::unique_ptr<Widget> taken = canvas->root().TakeChild(over);
  ASSERT_EQ(taken.get(), &over);
  EXPECT_EQ(over.parent(), nullptr);
  EXPECT_EQ(canvas->Find("overText"), nullptr);
  popup.AddChild(std::move(taken));
  EXPECT_EQ(over.parent(), &popup);
  EXPECT_EQ(canvas->Find("overText")->parent(), &over);
  // The popup starts at x 1000, so the button is now drawn and pressed there.
  Tap({1350, 150});
  // The handler bound in SetUp stayed with the widget through the move. Its position of 300 within
  // the popup puts it at x 1300 to 1700.
  EXPECT_EQ(clicks, (std::vector<std::string>{"over"}));
  // It is no longer a direct child of the root, so there is nothing to take and the result is
  // null.
  EXPECT_EQ(canvas->root().TakeChild(over), nullptr);
}

}  // namespace
}  // namespace ww::ui
