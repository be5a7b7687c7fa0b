// Text shaping: right-to-left scripts come out reversed and joined, complex scripts shaped, every
// script of the word lists finds a font, colour tags colour glyphs, lines wrap inside the box.
#include "platform/shaping/text_shaper.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/log.h"

namespace ww::shaping {
namespace {

// Lays out short texts with real fonts and checks the placed glyphs, lines and palette that come
// back. The fixture wires a log, a recorder, a font set and a shaper together, and its tests go
// through Shape or call the shaper directly. ClustersLeftToRight turns a layout into the order
// seen on screen, which is how the direction tests read it. The fallback tests build their own
// font sets instead, because they need to control which families exist and what has been logged.
class TextShaperTest : public testing::Test {
 protected:
  // The recorder is attached before the families are added, so a complaint made while adding them
  // also counts against the test that expects an empty log.
  TextShaperTest() : recorder(log), fonts(log), shaper(fonts) { fonts.AddDefaultFamilies(); }

  // A width of 0 turns wrapping off; a positive width turns it on and is the width of the box. The
  // height is 200 either way.
  TextLayout Shape(std::string_view text, float width = 0, ui::Alignment alignment = ui::Alignment::TopLeft) {
    return shaper.Layout(text, {40, alignment, width > 0, {width, 200}});
  }

  // Members are built in declaration order, so the log has to come before the recorder and the
  // fonts, and the fonts before the shaper, as each is passed to the next ones' constructors.
  core::Log log;
  core::LogRecorder recorder;
  FontSet fonts;
  TextShaper shaper;
};

// Sorts a copy of the glyphs by x and returns their clusters, the positions of their characters in
// the text. The sort is stable, so glyphs at the same x keep their layout order.
std::vector<std::uint32_t> ClustersLeftToRight(const TextLayout& layout) {
  auto glyphs = layout.glyphs;
  std::stable_sort(glyphs.begin(), glyphs.end(),
                   [](const PlacedGlyph& a, const PlacedGlyph& b) { return a.origin.x < b.origin.x; });
  std::vector<std::uint32_t> clusters;
  for (const auto& glyph : glyphs) clusters.push_back(glyph.cluster);
  return clusters;
}

TEST_F(TextShaperTest, EveryScriptOfTheWordListsFindsAFont) {
  const char* samples[] = {"Árvíztűrő tükörfúrógép",
                           "Ελληνικά",
                           "Русский",
                           "Հայերեն",
                           "سلام",
                           "اردو",
                           "שלום",
                           "हिन्दी",
                           "ਪੰਜਾਬੀ",
                           "தமிழ்",
                           "తెలుగు",
                           "ภาษาไทย",
                           "中文",
                           "日本語のかな",
                           "한국어",
                           "Tiếng Việt"};
  for (const char* sample : samples) {
    const TextLayout layout = Shape(sample);
    ASSERT_FALSE(layout.glyphs.empty()) << sample;
    for (const auto& glyph : layout.glyphs) {
      EXPECT_GE(glyph.face, 0) << sample;
      // Glyph 0 is .notdef in OpenType fonts, the shape for a character the font lacks, so having
      // a face alone does not prove that the character can be drawn.
      EXPECT_NE(glyph.glyph, 0u) << sample << " has a .notdef glyph in " << fonts.Family(glyph.face);
    }
  }
  // The message is evaluated on failure alone, so front() is not called on an empty list.
  EXPECT_TRUE(recorder.lines().empty()) << recorder.lines().front();
}

TEST_F(TextShaperTest, RightToLeftWordsRunFromRightToLeft) {
  // Clusters count characters, not bytes: the four Hebrew letters take eight bytes in UTF-8 yet
  // are numbered 0 to 3. The last letter, 3, stands leftmost.
  EXPECT_EQ(ClustersLeftToRight(Shape("שלום")), (std::vector<std::uint32_t>{3, 2, 1, 0}));
  // Latin keeps its order on both sides of a Hebrew word, which reads right to left within.
  EXPECT_EQ(ClustersLeftToRight(Shape("ab שלום cd")),
            (std::vector<std::uint32_t>{0, 1, 2, 6, 5, 4, 3, 7, 8, 9}));
}

TEST_F(TextShaperTest, ArabicLettersTakeTheirJoinedForms) {
  const TextLayout word = Shape("سلام");
  ASSERT_EQ(word.glyphs.size(), 3u);  // lam and alef join into one ligature
  const TextLayout alone = Shape("س");
  // Cluster 0 is the seen, the first letter as typed, wherever its glyph stands in the list.
  const auto first =
      std::find_if(word.glyphs.begin(), word.glyphs.end(), [](auto& g) { return g.cluster == 0; });
  ASSERT_NE(first, word.glyphs.end());
  EXPECT_NE(first->glyph, alone.glyphs.front().glyph) << "the initial seen differs from the isolated one";
  EXPECT_TRUE(first->rightToLeft);
  // The first letter of a right-to-left word has the largest x of all its glyphs.
  EXPECT_EQ(first->origin.x, std::max_element(word.glyphs.begin(), word.glyphs.end(), [](auto& a, auto& b) {
                               return a.origin.x < b.origin.x;
                             })->origin.x);
}

TEST_F(TextShaperTest, IndicAndThaiAreShapedNotMappedOneToOne) {
  // The conjunct of na, virama and da makes fewer glyphs than code points.
  EXPECT_LT(Shape("हिन्दी").glyphs.size(), 6u);
  // The Thai tone mark sits above its consonant instead of taking room of its own.
  const TextLayout thai = Shape("น้");
  // The consonant and its mark stay two glyphs, so the second one is the mark.
  ASSERT_EQ(thai.glyphs.size(), 2u);
  EXPECT_LT(thai.glyphs[1].advance, 1.0f);
}

TEST_F(TextShaperTest, ColourTagsColourTheirGlyphs) {
  const TextLayout layout = Shape("a<color=red>b<color=#00ff00>c</color>d</color>e");
  std::vector<std::int16_t> colors;
  for (const auto& glyph : layout.glyphs) colors.push_back(glyph.color);
  // The numbers index the palette and −1 means untagged. Closing the inner tag returns to the
  // outer colour, so d has 0 again, as b does.
  EXPECT_EQ(colors, (std::vector<std::int16_t>{-1, 0, 1, 0, -1}));
  ASSERT_EQ(layout.palette.size(), 2u);
  EXPECT_EQ(layout.palette[0], (ui::Color{1, 0, 0, 1}));
  EXPECT_EQ(layout.palette[1], (ui::Color{0, 1, 0, 1}));
}

TEST_F(TextShaperTest, LinesWrapAtSpacesInsideTheBox) {
  const TextLayout layout = Shape("the quick brown fox jumps over the lazy dog again and again", 300);
  ASSERT_GT(layout.lines.size(), 2u);
  for (const auto& line : layout.lines) {
    EXPECT_LE(line.width, 300.0f);
    // The lower bound catches lines broken far too early; it holds for the last line as well.
    EXPECT_GT(line.width, 100.0f);
  }
  const std::u32string text = U"the quick brown fox jumps over the lazy dog again and again";
  for (std::size_t i = 1; i < layout.lines.size(); ++i) {
    EXPECT_EQ(text[layout.lines[i].first - 1], U' ') << "line " << i << " starts inside a word";
  }
  EXPECT_EQ(layout.extent.y, layout.lineHeight * static_cast<float>(layout.lines.size()));
}

TEST_F(TextShaperTest, AWordLongerThanTheBoxBreaksInsideAndCjkBreaksAnywhere) {
  // Neither text contains a space, so wrapping at spaces alone would leave one line wider than the
  // box.
  for (const char* text : {"Szalonképtelenségeitekért", "日本語の文章は空白なしで続きます"}) {
    const TextLayout layout = Shape(text, 200);
    EXPECT_GT(layout.lines.size(), 1u) << text;
    for (const auto& line : layout.lines) EXPECT_LE(line.width, 200.0f) << text;
  }
}

TEST_F(TextShaperTest, AlignmentPlacesLinesInTheBox) {
  struct Case {
    ui::Alignment alignment;
    float leftShare;  // of the room left over
    float topShare;
  };
  for (const Case& c : {Case{ui::Alignment::TopLeft, 0, 0}, Case{ui::Alignment::Center, 0.5f, 0.5f},
                        Case{ui::Alignment::BottomRight, 1, 1}}) {
    const TextLayout layout = shaper.Layout("Wordward", {40, c.alignment, false, {600, 200}});
    const TextLine& line = layout.lines.front();
    EXPECT_NEAR(line.left, (600 - line.width) * c.leftShare, 0.01f);
    EXPECT_NEAR(line.top, (200 - layout.lineHeight) * c.topShare, 0.01f);
  }
}

TEST_F(TextShaperTest, CaretMovesRightThroughLatinText) {
  const TextLayout layout = Shape("Wordward");
  // Starting at −1 lets the caret before the first letter stand at x 0 and still pass the strict
  // comparison.
  float last = -1;
  // Eight letters have nine caret positions; position 8 is behind the last letter, at the end of
  // the line.
  for (std::uint32_t i = 0; i <= 8; ++i) {
    const float x = layout.CaretPosition(i).x;
    EXPECT_GT(x, last) << i;
    last = x;
  }
  EXPECT_NEAR(last, layout.lines.front().width, 0.01f);
}

TEST(FontFallbackTest, MissingFontsAndGlyphsAreLoggedOnceAndDrawnAsBoxes) {
  core::Log log;
  core::LogRecorder recorder(log);
  FontSet fonts(log);
  // With the system fallback off, glyphs can come from the families added here and nowhere else,
  // so the outcome does not hang on what else the machine has installed.
  fonts.systemFallback = false;
  EXPECT_FALSE(fonts.AddFamily("No Such Family Anywhere"));
  ASSERT_TRUE(fonts.AddFamily("DejaVu Sans"));
  TextShaper shaper(fonts);
  const TextLayout layout = shaper.Layout("a中中", {40, ui::Alignment::Left, false, {0, 0}});
  ASSERT_EQ(layout.glyphs.size(), 3u);
  EXPECT_EQ(layout.glyphs[0].face, 0);
  EXPECT_EQ(layout.glyphs[1].face, -1);
  // A missing character still takes up room, so the second box stands to the right of the first.
  EXPECT_GT(layout.glyphs[2].origin.x, layout.glyphs[1].origin.x);
  EXPECT_EQ(recorder.lines().size(), 2u);  // the family, then U+4E2D once
}

TEST(FontFallbackTest, AGlyphTheChainLacksComesFromTheNextFontThatHasIt) {
  core::Log log;
  FontSet fonts(log);
  fonts.systemFallback = false;
  ASSERT_TRUE(fonts.AddFamily("DejaVu Sans"));
  ASSERT_TRUE(fonts.AddFamily("Noto Sans CJK SC"));
  TextShaper shaper(fonts);
  const TextLayout layout = shaper.Layout("a中", {40, ui::Alignment::Left, false, {0, 0}});
  ASSERT_EQ(layout.glyphs.size(), 2u);
  // Face numbers follow the order in which the families were added: 0 for the first, 1 for the
  // second.
  EXPECT_EQ(layout.glyphs[0].face, 0);
  EXPECT_EQ(layout.glyphs[1].face, 1);
  EXPECT_NE(layout.glyphs[1].glyph, 0u);
}

TEST(FontFallbackTest, WithNoFontAtAllEveryCharacterIsABox) {
  core::Log log;
  core::LogRecorder recorder(log);
  FontSet fonts(log);
  fonts.systemFallback = false;
  TextShaper shaper(fonts);
  const TextLayout layout = shaper.Layout("ok", {40, ui::Alignment::Left, false, {0, 0}});
  ASSERT_EQ(layout.glyphs.size(), 2u);
  EXPECT_EQ(layout.glyphs[0].face, -1);
  // A box has a width of its own even when there is no font to measure it by.
  EXPECT_GT(layout.lines.front().width, 0);
  EXPECT_EQ(recorder.lines().size(), 2u);
}

}  // namespace
}  // namespace ww::shaping
