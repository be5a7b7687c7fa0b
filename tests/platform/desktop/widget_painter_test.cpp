// Drawing the widget tree: scroll views clip and cull their content, drawing order follows the
// layers, rotation turns the quads, upright text lands on whole pixels, and broken pictures or
// unknown sprites are logged once and drawn as stand-ins.
#include "platform/desktop/widget_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/app.h"
#include "platform/desktop/text_stack.h"
#include "platform/shaping/typesetter.h"

namespace ww::desktop {
namespace {

// The coloured panels each have a colour of their own, because the tests find a widget's quad by
// vertex colour alone. The list shows 300 units of a 1000 unit content whose rows start at 0, 200
// and 800, so at rest the first two are in view and the last is not. The panels raised and lowered
// share one rect, which leaves drawing order as the only thing that tells them apart.
constexpr const char* kLayout = R"({
  "widgets": [
    {"type": "Panel", "name": "backdrop", "stretch": true, "size": [0, 0], "sprite": "white", "color": "#202a3a"},
    {"type": "ScrollView", "name": "list", "anchor": [0, 0], "pivot": [0, 0], "pos": [100, 100], "size": [400, 300],
     "children": [{"type": "Panel", "name": "listContent", "anchor": [0.5, 0], "pivot": [0.5, 0], "size": [400, 1000],
       "children": [
         {"type": "Panel", "name": "first", "anchor": [0.5, 0], "pivot": [0.5, 0], "size": [400, 100], "sprite": "white", "color": "#010101"},
         {"type": "Panel", "name": "third", "anchor": [0.5, 0], "pivot": [0.5, 0], "pos": [0, 200], "size": [400, 100], "sprite": "white", "color": "#030303"},
         {"type": "Panel", "name": "ninth", "anchor": [0.5, 0], "pivot": [0.5, 0], "pos": [0, 800], "size": [400, 100], "sprite": "white", "color": "#090909"}]}]},
    {"type": "Panel", "name": "raised", "anchor": [0, 0], "pivot": [0, 0], "pos": [700, 100], "size": [100, 100], "sprite": "white", "color": "#0a0a0a", "order": 5},
    {"type": "Panel", "name": "lowered", "anchor": [0, 0], "pivot": [0, 0], "pos": [700, 100], "size": [100, 100], "sprite": "white", "color": "#0b0b0b"},
    {"type": "Panel", "name": "turned", "pos": [0, 0], "size": [200, 100], "sprite": "white", "color": "#0c0c0c", "rotation": 90},
    {"type": "Label", "name": "caption", "anchor": [0, 0], "pivot": [0, 0], "pos": [900.3, 700.6], "size": [500, 80], "text": "Wordward", "color": "#123456"},
    {"type": "Image", "name": "photo", "anchor": [0, 0], "pivot": [0, 0], "pos": [1500, 100], "size": [200, 100]},
    {"type": "Panel", "name": "oddSprite", "anchor": [0, 0], "pivot": [0, 0], "pos": [1500, 300], "size": [50, 50], "sprite": "noSuchSprite"},
    {"type": "Dropdown", "name": "choice", "anchor": [0, 0], "pivot": [0, 0], "pos": [1200, 600], "size": [300, 60], "options": ["a", "b", "c"]},
    {"type": "Panel", "name": "underList", "anchor": [0, 0], "pivot": [0, 0], "pos": [1200, 670], "size": [300, 100], "sprite": "white", "color": "#0d0d0d"}
  ]
})";

// Builds the kLayout scene once per test; a test then changes widgets through canvas, calls Paint
// and looks at what landed in list.
class WidgetPainterTest : public testing::Test {
 protected:
  WidgetPainterTest()
      : recorder(app.log()),
        stack(app.log()),
        painter(stack.sprites, stack.text, stack.atlas.pageSize(), app.log()) {
    stack.fonts.AddDefaultFamilies();
    // The callback stores the canvas that Paint dereferences, so the scene has to be loaded before
    // a test body runs. It captures this, which works because app is a member and does not outlive
    // the fixture.
    app.scenes().RegisterTest("Paint", [this](core::Scene& scene) {
      canvas = &scene.Add<ui::Canvas>(ui::Canvas::kObjectName);
      canvas->AddLayout(ui::Layout::Parse(kLayout, "test"));
    });
    app.LoadScene("Paint");
    app.Frame(0.02);
  }

  // Clears the list first, so each call holds one frame only. Vertex indexes taken before a
  // repaint no longer mean anything after it and must be looked up again.
  const DrawList& Paint(float pixelsPerUnit = 1) {
    list.Clear();
    painter.Paint(*canvas, list, pixelsPerUnit);
    return list;
  }

  // Vertex indexes of one colour, in drawing order.
  std::vector<std::size_t> VerticesOf(const char* hex) const {
    // The match is on the exact packed value, alpha included: "#202a3a" does not find a half
    // transparent quad, "#202a3a80" does. The hex string must parse, since the result is
    // dereferenced unchecked.
    const std::uint32_t rgba = PackColor(*ui::ParseColor(hex));
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < list.vertices().size(); ++i) {
      if (list.vertices()[i].rgba == rgba) found.push_back(i);
    }
    return found;
  }

  // A vertex carries no clip itself, so this searches the index range of each command for it and
  // returns the clip of the first command that draws it. Nothing is returned when no command uses
  // the vertex.
  std::optional<ClipRect> ClipOf(std::size_t vertex) const {
    for (const DrawCommand& command : list.commands()) {
      for (std::uint32_t i = command.firstIndex; i < command.firstIndex + command.indexCount; ++i) {
        if (list.indices()[i] == vertex) return command.clip;
      }
    }
    return std::nullopt;
  }

  // The order of these members matters: recorder, stack and painter are built from app's log, and
  // painter also from parts of stack, so each must be declared after what it uses.
  core::App app;
  core::LogRecorder recorder;
  TextStack stack;
  WidgetPainter painter;
  ui::Canvas* canvas = nullptr;
  DrawList list;
};

// A row in view gives one quad of four vertices, while a row wholly out of view must give none at
// all instead of being left to the clip.
TEST_F(WidgetPainterTest, ScrollViewsClipTheirContentAndSkipWhatIsOutOfView) {
  Paint();
  EXPECT_EQ(VerticesOf("#010101").size(), 4u);
  EXPECT_EQ(VerticesOf("#090909").size(), 0u) << "the ninth row lies below the view";
  ASSERT_EQ(VerticesOf("#030303").size(), 4u);
  // The clip holds edges, not a size: the list at 100, 100 with size 400 by 300 ends at 500, 400.
  EXPECT_EQ(ClipOf(VerticesOf("#030303").front()), (ClipRect{100, 100, 500, 400}));
  // The view now covers 650 to 950 of the content. The first row, 0 to 100, is above it and the
  // ninth, 800 to 900, is inside. The furthest scroll is 1000 - 300 = 700, so 650 is within range.
  canvas->FindAs<ui::ScrollView>("list")->ScrollBy(650);
  Paint();
  EXPECT_EQ(VerticesOf("#010101").size(), 0u);
  EXPECT_EQ(VerticesOf("#090909").size(), 4u);
}

TEST_F(WidgetPainterTest, LayersDrawAboveLaterSiblingsAndOpenListsAboveEverything) {
  canvas->FindAs<ui::Dropdown>("choice")->expanded = true;
  Paint();
  // Indexes grow in drawing order, so the last vertex of lowered coming before the first of raised
  // means it is drawn wholly underneath, although the layout lists raised first.
  EXPECT_LT(VerticesOf("#0b0b0b").back(), VerticesOf("#0a0a0a").front());
  EXPECT_LT(VerticesOf("#0d0d0d").back(), VerticesOf("#ffffff").back())
      << "the open list is under a later panel";
}

// An opaque full-screen panel is taken out of the vertices and handed over as the background, so
// both sides are checked: the colour is set and the quad is gone.
TEST_F(WidgetPainterTest, AnOpaqueBackdropBecomesTheClearColour) {
  Paint();
  EXPECT_EQ(list.background(), *ui::ParseColor("#202a3a"));
  EXPECT_TRUE(VerticesOf("#202a3a").empty());
  canvas->Find("backdrop")->color.a = 0.5f;  // what shows through must be blended, so it stays a quad
  Paint();
  // With the backdrop back among the quads, the background must return to opaque black and not
  // keep the colour of the previous paint.
  EXPECT_EQ(list.background(), (ui::Color{0, 0, 0, 1}));
  // The last two digits are the alpha: 0.5 of 255 is 127.5, which rounds to 128, or 80 in hex.
  EXPECT_EQ(VerticesOf("#202a3a80").size(), 4u);
}

// The panel is 200 by 100, so a quarter turn about its centre must give a box 100 wide and 200
// high. It has no anchor or pivot in the layout and lands in the middle of the canvas, with its
// centre at x = 960.
TEST_F(WidgetPainterTest, RotationTurnsTheWidgetsQuad) {
  Paint();
  const auto turned = VerticesOf("#0c0c0c");
  ASSERT_EQ(turned.size(), 4u);
  float left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
  for (std::size_t i : turned) {
    left = std::min(left, list.vertices()[i].x);
    right = std::max(right, list.vertices()[i].x);
    top = std::min(top, list.vertices()[i].y);
    bottom = std::max(bottom, list.vertices()[i].y);
  }
  EXPECT_NEAR(right - left, 100, 0.01);
  EXPECT_NEAR(bottom - top, 200, 0.01);
  EXPECT_NEAR((left + right) / 2, 960, 0.01);
}

TEST_F(WidgetPainterTest, UprightTextLandsOnWholeDevicePixels) {
  // The caption stands at 900.3, 700.6, which is off the pixel grid at each of these scales: x
  // becomes 900.3, 450.15 and 600.2 device pixels. Without snapping, the glyph edges would keep
  // such fractions.
  for (float pixelsPerUnit : {1.0f, 0.5f, 2.0f / 3}) {
    Paint(pixelsPerUnit);
    const auto glyphVertices = VerticesOf("#123456");
    // "Wordward" has eight letters with a quad each, so at least 32 vertices are due. The check
    // also keeps the loop below from passing on an empty list.
    ASSERT_GE(glyphVertices.size(), 4u * 8);
    for (std::size_t i : glyphVertices) {
      // The vertices are in canvas units, so they are scaled to device pixels before the
      // comparison; the small tolerance absorbs float rounding from that trip.
      const float x = list.vertices()[i].x * pixelsPerUnit, y = list.vertices()[i].y * pixelsPerUnit;
      EXPECT_NEAR(x, std::round(x), 1e-3) << pixelsPerUnit;
      EXPECT_NEAR(y, std::round(y), 1e-3) << pixelsPerUnit;
    }
  }
}

TEST_F(WidgetPainterTest, BrokenPicturesAndUnknownSpritesAreLoggedOnceAndStoodIn) {
  auto broken = std::make_shared<ui::Picture>();
  broken->width = 64;
  broken->height = 64;  // and no pixels, as a failed download leaves it
  canvas->FindAs<ui::Image>("photo")->picture = broken;
  Paint();
  Paint();
  EXPECT_TRUE(list.pictures().empty()) << "a broken picture must not reach the renderer";
  // Two paints met two faults each, and two lines in total show that the second paint repeated
  // neither.
  ASSERT_EQ(recorder.lines().size(), 2u);
  const auto logged = [this](const char* what) {
    return std::any_of(recorder.lines().begin(), recorder.lines().end(),
                       [what](const std::string& line) { return line.find(what) != std::string::npos; });
  };
  EXPECT_TRUE(logged("'photo'"));
  EXPECT_TRUE(logged("'noSuchSprite'"));
  // Fills the same picture object with 64 x 64 pixels of four bytes. Having been logged as broken
  // must not shut it out: the next paint has to look at the pixels again and pass it on.
  broken->rgba.assign(64 * 64 * 4, 255);
  Paint();
  EXPECT_EQ(list.pictures().size(), 1u);
}

}  // namespace
}  // namespace ww::desktop

namespace ww::desktop {
namespace {

// With the App's typesetter, a label's text and a dropdown's caption too long for their rects are
// drawn smaller, and cut, inside them; without the rule both ran out to the right.
TEST_F(WidgetPainterTest, LongTextsAreDrawnInsideTheirLabelsAndDropdowns) {
  shaping::InstallTypesetter(app);
  auto& caption = *canvas->FindAs<ui::Label>("caption");
  caption.text = "A caption far too long for a label five hundred units wide, cut at its end";
  // Without wrapping the text cannot escape into a second line, so shrinking and cutting are the
  // only ways to stay inside.
  caption.wrap = false;
  auto& choice = *canvas->FindAs<ui::Dropdown>("choice");
  choice.options = {"Hungarian - Szalonképtelen szótár (saját felelősségre)"};
  choice.value = 0;
  Paint();
  // Checks the horizontal extent only, with one unit of slack on each side. The vertices must not
  // be empty, or text that was not drawn at all would pass as being inside.
  const auto inside = [&](const char* hex, float left, float right) {
    const auto vertices = VerticesOf(hex);
    EXPECT_FALSE(vertices.empty()) << hex;
    for (std::size_t i : vertices) {
      EXPECT_GE(list.vertices()[i].x, left - 1) << hex;
      EXPECT_LE(list.vertices()[i].x, right + 1) << hex;
    }
  };
  // The bounds come from the layout: 900.3 + 500 = 1400.3 for the label, and 1200 + 300 = 1500 for
  // the dropdown below.
  inside("#123456", 900.3f, 1400.3f);
  inside("#1d2533", 1200, 1500);
  EXPECT_FALSE(caption.Fitted()->fits);
}

}  // namespace
}  // namespace ww::desktop
