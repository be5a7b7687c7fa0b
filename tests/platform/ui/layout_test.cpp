// Layout files: geometry from anchors and pivots, templates with keys, and loud failures.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"

namespace ww::ui {
namespace {

// Parses small layouts from JSON text and checks the widgets built from them, or the error raised.
// Parse reads and validates the text, Build adds the widgets under a root, and Instantiate makes a
// single widget from a template. The geometry tests first give the root the size of the canvas,
// because anchors are measured against the parent's rectangle. The colour test covers the parsing
// and printing of colour strings.
TEST(Layout, AnchorPivotAndScalePlaceWidgetsOnTheCanvas) {
  Panel root("root");
  root.rect = {{0, 0}, {0, 0}, {0, 0}, {kCanvasWidth, kCanvasHeight}, {1, 1}, 0, false};
  Layout::Parse(R"({"widgets": [
    {"type": "Panel", "name": "box", "anchor": [1, 1], "pivot": [1, 1], "pos": [-20, -20], "size": [200, 100],
     "scale": [2, 2], "children": [{"type": "Label", "name": "inner", "stretch": true, "size": [-20, -20]}]}]})",
                "test")
      .Build(root);
  const Widget& box = *root.children().front();
  // The pivot corner lies 20 inside the canvas corner, at (1900, 1060). Scaled by 2 the box is 400
  // × 200, so its centre is 200 and 100 back from there.
  EXPECT_EQ(box.WorldCenter(), (Vec2{1900 - 200, 1060 - 100}));
  EXPECT_TRUE(box.Contains({1890, 1050}));
  // The box covers x 1500 to 1900 and y 860 to 1060, so this point is 10 outside on both axes.
  EXPECT_FALSE(box.Contains({1490, 850}));
  const Widget& inner = *box.children().front();
  // A stretched widget adds its size to the parent's: 200 − 20 and 100 − 20. Size leaves the
  // parent's scale out.
  EXPECT_EQ(inner.Size(), (Vec2{180, 80}));
  EXPECT_EQ(inner.WorldCenter(), box.WorldCenter());
}

TEST(Layout, RotatedWidgetIsHitInsideItsTurnedRect) {
  Panel root("root");
  root.rect.pivot = {0, 0};
  root.rect.size = {kCanvasWidth, kCanvasHeight};
  Layout::Parse(R"({"widgets": [{"type": "Button", "name": "b", "anchor": [0, 0], "pos": [500, 500],
                    "size": [400, 40], "rotation": 90}]})",
                "test")
      .Build(root);
  const Widget& button = *root.children().front();
  // The quarter turn lays the length of 400 along y, so a point 180 away in y hits, while the same
  // distance in x misses.
  EXPECT_TRUE(button.Contains({500, 680}));
  EXPECT_FALSE(button.Contains({680, 500}));
}

TEST(Layout, TemplatesPutTheKeyIntoNames) {
  Layout layout = Layout::Parse(R"({"templates": {"entry": {"type": "Button", "name": "playerEntry{key}",
      "children": [{"type": "Button", "name": "removePlayer:{key}"}]}}})",
                                "test");
  auto widget = layout.Instantiate("entry", "ANA");
  EXPECT_EQ(widget->name(), "playerEntryANA");
  // The key is put into the names of children as well as that of the template's root.
  EXPECT_EQ(widget->children().front()->name(), "removePlayer:ANA");
  EXPECT_THROW(layout.Instantiate("missing", "x"), std::runtime_error);
}

struct BadLayout {
  const char* json;
  const char* message;
};

// GoogleTest finds this overload by argument type and prints the expected message in place of the
// struct's bytes.
void PrintTo(const BadLayout& c, std::ostream* out) { *out << c.message; }

class BadLayouts : public testing::TestWithParam<BadLayout> {};

TEST_P(BadLayouts, FailLoudlyWithTheCause) {
  try {
    Layout::Parse(GetParam().json, "bad.json");
    // Without this a layout that parsed without an error would pass the test. FAIL also returns
    // from the function.
    FAIL() << "parsed";
  } catch (const std::runtime_error& error) {
    // A substring is enough, so the message may carry more around the cause.
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
  }
}

// The last case is a template that is not instantiated: its fields are checked while parsing.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLayouts,
    testing::Values(
        BadLayout{"not json", "not a JSON object"},
        BadLayout{R"({"widgets": [{"type": "Knob", "name": "k"}]})", "unknown type 'Knob'"},
        BadLayout{R"({"widgets": [{"type": "Label"}]})", "needs a name"},
        BadLayout{R"({"widgets": [{"type": "Label", "name": "l", "isOn": true}]})", "unknown field 'isOn'"},
        BadLayout{R"({"widgets": [{"type": "Label", "name": "l", "color": "#12"}]})", "bad colour"},
        BadLayout{R"({"widgets": [{"type": "Label", "name": "l", "size": [1]}]})", "size must be"},
        BadLayout{R"({"widgets": [{"type": "Label", "name": "l", "fontSize": "big"}]})", "bad value"},
        BadLayout{R"({"templates": {"t": {"type": "Image", "name": "i", "fillMethod": "spiral"}}})",
                  "unknown fillMethod"}));

TEST(Colors, ParseAndPrintRoundTrip) {
  EXPECT_EQ(ToHex(*ParseColor("#ff5c45")), "#ff5c45");
  // Alpha is printed when the colour is not opaque; the opaque one above comes back with six
  // digits.
  EXPECT_EQ(ToHex(*ParseColor("#ff5c4580")), "#ff5c4580");
  EXPECT_EQ(ToHex(*ParseColor("red")), "#ff0000");
  // A bad digit or an unknown name gives an empty result, not an exception.
  EXPECT_FALSE(ParseColor("#gg0000"));
  EXPECT_FALSE(ParseColor("purple"));
}

}  // namespace
}  // namespace ww::ui
