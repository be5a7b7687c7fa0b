// Packing sprites and glyphs: regions never overlap, what was kept survives a reset, and a
// glyph cache that ran out of room comes back to life after its refresh.
#include "platform/desktop/atlas.h"

#include <gtest/gtest.h>

#include "platform/desktop/glyph_cache.h"
#include "platform/desktop/letterbox.h"

namespace ww::desktop {
namespace {

// Exercises the packing of pixel blocks into atlas pages, the glyph cache built on top of it, and
// the fitting of the canvas into a window. The atlas tests fill pages until nothing more fits,
// then reset or refresh and check that room is back. Overlap compares regions on the same page
// with strict signs, so regions that only share an edge do not count as overlapping.
bool Overlap(const AtlasRegion& a, const AtlasRegion& b) {
  return a.page == b.page && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height;
}

TEST(AtlasTest, RegionsDoNotOverlapAndAResetKeepsTheKeptOnes) {
  Atlas atlas(64, 2);
  // One 20 by 20 block of RGBA bytes serves each Add. The smaller regions read its corner, so they
  // still pass its row stride of 80 bytes.
  const std::vector<std::uint8_t> pixels(20 * 20 * 4, 200);
  const auto kept = atlas.Add(20, 20, pixels.data(), 20 * 4);
  // Marks the first region as one that Reset must leave in place; those added later are given up.
  atlas.KeepAddedSoFar();
  // The loop below goes on until Add comes back empty, which happens once both allowed pages have
  // no room left.
  std::vector<AtlasRegion> regions{*kept};
  while (auto region = atlas.Add(14, 9, pixels.data(), 20 * 4)) regions.push_back(*region);
  EXPECT_GT(regions.size(), 10u);
  EXPECT_EQ(atlas.pages().size(), 2u);
  for (std::size_t i = 0; i < regions.size(); ++i) {
    for (std::size_t j = i + 1; j < regions.size(); ++j)
      EXPECT_FALSE(Overlap(regions[i], regions[j])) << i << " " << j;
  }
  atlas.Reset();
  EXPECT_EQ(atlas.pages().size(), 1u);
  const auto& page = atlas.pages()[0].rgba;
  // Reads the first byte of the region's top left pixel: pages are 64 pixels wide with 4 bytes
  // each.
  EXPECT_EQ(page[(static_cast<std::size_t>(kept->y) * 64 + kept->x) * 4], 200)
      << "the kept region lost its pixels";
  const auto again = atlas.Add(14, 9, pixels.data(), 20 * 4);
  ASSERT_TRUE(again);
  // The freed space must be handed out again without running over the region that was kept.
  EXPECT_FALSE(Overlap(*again, *kept));
}

TEST(AtlasTest, AFullGlyphCacheRefreshesBetweenFrames) {
  core::Log log;
  shaping::FontSet fonts(log);
  ASSERT_TRUE(fonts.AddFamily("DejaVu Sans"));
  Atlas atlas(128, 1);
  GlyphCache glyphs(fonts, atlas);
  int drawn = 0;
  // These 64 glyphs at size 40 are more than the single 128-pixel page can take. A glyph without
  // room comes back blank, so drawn counts those with an image.
  for (std::uint32_t glyph = 36; glyph < 100; ++glyph) drawn += glyphs.Get(0, glyph, 40).blank ? 0 : 1;
  EXPECT_GT(drawn, 0);
  EXPECT_TRUE(glyphs.Get(0, 101, 40).blank) << "the page should be full by now";
  glyphs.Refresh();
  // The glyph that found no room before must now be drawn, so a blank result may not be remembered
  // past Refresh.
  EXPECT_FALSE(glyphs.Get(0, 101, 40).blank);
}

TEST(LetterboxTest, TheCanvasFitsCentredWithBars) {
  struct Case {
    int width, height;
    Letterbox expected;
  };
  // The scale is the smaller of width / 1920 and height / 1080. For 1000 by 1000 it is 0.5208, so
  // the height is 562.5, rounded to 563, and the bar above is 437 / 2 = 218. For 2560 by 1080 the
  // height decides, which leaves 320 pixels on each side.
  const Case cases[] = {{1920, 1080, {0, 0, 1920, 1080, 1}},
                        {1280, 720, {0, 0, 1280, 720, 2.0f / 3}},
                        {1000, 1000, {0, 218, 1000, 563, 1000.0f / 1920}},
                        {2560, 1080, {320, 0, 1920, 1080, 1}}};
  for (const Case& c : cases) {
    const Letterbox box = Letterbox::Fit(c.width, c.height);
    EXPECT_EQ(box.x, c.expected.x);
    EXPECT_EQ(box.y, c.expected.y);
    EXPECT_EQ(box.width, c.expected.width);
    EXPECT_EQ(box.height, c.expected.height);
    EXPECT_FLOAT_EQ(box.scale, c.expected.scale);
    // The top right corner of the box must map back to the canvas corner (1920, 0), bars and scale
    // undone; the tolerance allows for whole-pixel boxes.
    const ui::Vec2 corner = box.ToCanvas({static_cast<float>(box.x + box.width), static_cast<float>(box.y)});
    EXPECT_NEAR(corner.x, 1920, 2);
    EXPECT_NEAR(corner.y, 0, 1e-3);
  }
}

}  // namespace
}  // namespace ww::desktop
