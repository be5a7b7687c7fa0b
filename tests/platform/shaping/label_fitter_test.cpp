// The fitting rule of labels: a text keeps its size while it fits, a one-line label shrinks before
// it wraps, a paragraph wraps before it shrinks, and what cannot fit at the minimum is cut with an
// ellipsis; every answer is checked against a layout of what is drawn.
#include "platform/shaping/label_fitter.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/shaping/font_set.h"

namespace ww::shaping {
namespace {

class LabelFitterTest : public testing::Test {
 protected:
  LabelFitterTest() : fonts(log), shaper(fonts), fitter(shaper) { fonts.AddDefaultFamilies(); }

  // Whether what the fit draws lies inside the box, measured on its own layout.
  bool DrawnInside(const ui::TextFit& fit, ui::Vec2 box) {
    const TextLayout layout = shaper.Layout(fit.text, {fit.fontSize, ui::Alignment::Center, fit.wrap, box});
    return layout.extent.x <= box.x + 0.5f && layout.lines.size() * layout.lineHeight <= box.y + fit.fontSize;
  }

  core::Log log;
  FontSet fonts;
  TextShaper shaper;
  LabelFitter fitter;
};

struct FitCase {
  const char* name;
  const char* text;
  float fontSize;
  ui::Vec2 box;
  bool wrap;
  bool shrinks;
  bool wraps;
};

// Failures name the case, not the bytes of the struct.
void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class FittingTexts : public LabelFitterTest, public testing::WithParamInterface<FitCase> {};

TEST_P(FittingTexts, TheWholeTextFitsInsideTheBox) {
  const FitCase& c = GetParam();
  const ui::TextFit fit =
      fitter.Fit({c.text, c.fontSize, c.fontSize / 2, c.wrap, c.box, ui::Alignment::Center});
  EXPECT_TRUE(fit.fits);
  EXPECT_EQ(fit.text, c.text);
  EXPECT_EQ(fit.fontSize < c.fontSize, c.shrinks) << fit.fontSize;
  EXPECT_EQ(fit.wrap, c.wraps);
  EXPECT_GE(fit.fontSize, c.fontSize / 2);
  EXPECT_TRUE(DrawnInside(fit, c.box));
}

// The common word's label (96 points in 680 × 150), a name plate (40 in 246 × 70), a word plate.
INSTANTIATE_TEST_SUITE_P(
    Labels, FittingTexts,
    testing::Values(
        FitCase{"ShortWord", "APPLE", 96, {680, 150}, true, false, false},
        FitCase{"JapaneseCommonWord", "ジャックオーランタン", 96, {680, 150}, true, true, false},
        FitCase{"ThaiCommonWord", "ผลไม้เมืองร้อนชื้นตามฤดูกาล", 96, {680, 150}, true, true, false},
        FitCase{"ArabicCommonWord", "المستشفيات الجامعية", 96, {680, 150}, true, true, false},
        FitCase{"LongName", "BARTHOLOMEW", 40, {246, 70}, true, true, false},
        FitCase{"ThirtyCharacterName", "MARIA-ALEXANDRA VON HOHENBERG", 40, {246, 70}, true, true, true},
        FitCase{"TwoWordsOnAPlate", "pineapple, watermelon", 56, {420, 130}, true, true, false},
        FitCase{"Paragraph",
                "Every player writes one word on the theme of the common word; the WILD "
                "partners try to recognise each other.",
                36,
                {800, 300},
                true,
                false,
                true}));

TEST_F(LabelFitterTest, AOneLineLabelShrinksBeforeItWrapsAndAParagraphTheOtherWayRound) {
  const char* text = "a caption a little too long";
  const ui::TextFit line = fitter.Fit({text, 40, 20, true, {420, 60}, ui::Alignment::Center});
  EXPECT_FALSE(line.wrap);
  EXPECT_LT(line.fontSize, 40);
  const ui::TextFit paragraph = fitter.Fit({text, 40, 20, true, {420, 200}, ui::Alignment::Center});
  EXPECT_TRUE(paragraph.wrap);
  EXPECT_EQ(paragraph.fontSize, 40);
}

TEST_F(LabelFitterTest, WhatCannotFitAtTheMinimumEndsInAnEllipsisThatFits) {
  const ui::TextFit fit =
      fitter.Fit({"<color=red>ABCDEFGHIJKLMNOPQRSTUVWXYZ</color>ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                  40,
                  30,
                  false,
                  {300, 60},
                  ui::Alignment::Center});
  EXPECT_FALSE(fit.fits);
  EXPECT_EQ(fit.fontSize, 30);
  ASSERT_TRUE(fit.text.ends_with("…"));
  EXPECT_TRUE(fit.text.starts_with("<color=#ff0000>ABC")) << fit.text;
  EXPECT_TRUE(DrawnInside(fit, {300, 60}));
  // One more letter would not have fitted.
  const std::size_t kept = ParseMarkup(fit.text).text.size() - 1;
  MarkedText longer = ParseMarkup("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ");
  longer.text.resize(kept + 1);
  longer.text += U'…';
  EXPECT_GT(shaper.Layout(longer, {30, ui::Alignment::Center, false, {300, 60}}).extent.x, 300.5f);
}

TEST_F(LabelFitterTest, AWordLongerThanTheLineBreaksOnlyAtTheMinimumSize) {
  const ui::TextFit fit =
      fitter.Fit({"Supercalifragilistic", 60, 30, true, {200, 200}, ui::Alignment::Center});
  EXPECT_TRUE(fit.fits);
  EXPECT_EQ(fit.fontSize, 30);
  EXPECT_TRUE(fit.wrap);
}

TEST_F(LabelFitterTest, AnEmptyTextOrAnUnboundedBoxFitsAsItIs) {
  EXPECT_EQ(fitter.Fit({"", 40, 20, true, {10, 10}, ui::Alignment::Center}),
            (ui::TextFit{"", 40, true, true}));
  const ui::TextFit open =
      fitter.Fit({"a rather long line of text", 40, 20, true, {0, 0}, ui::Alignment::Center});
  EXPECT_TRUE(open.fits);
  EXPECT_EQ(open.fontSize, 40);
}

}  // namespace
}  // namespace ww::shaping
