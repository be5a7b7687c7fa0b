// Paragraph by paragraph: bidi levels, script and font runs, HarfBuzz shaping, greedy line breaking
// at break opportunities, visual reordering of each line's runs, then alignment in the box.
#include "platform/shaping/text_shaper.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>

#include "platform/codec/utf8.h"

namespace ww::shaping {
namespace {

// Turns marked text into glyphs at their places in a box. Layout cuts the text at newlines; for
// each paragraph Shape finds the runs and fills in glyphs and advances, BreakLines picks line
// spans from those advances, and PlaceLine emits the glyphs of one span. Shaping and breaking work
// in ems, and the font size is multiplied in when glyphs are placed. Vertical alignment needs the
// number of lines, so Layout moves lines and glyphs to their final place in a last pass.
constexpr float kMissingAdvance = 0.6f;  // ems taken by the box drawn for a character no font has

// A stretch with one bidi level, one script and one face, which is what a single HarfBuzz call can
// shape.
struct Run {
  std::uint32_t start = 0;  // code points of the paragraph
  std::uint32_t end = 0;
  FriBidiLevel level = 0;
  hb_script_t script = HB_SCRIPT_COMMON;
  int face = -1;
};

// Measures are in ems, with y pointing up as HarfBuzz has it; PlaceLine turns it downwards.
struct ShapedGlyph {
  std::uint32_t glyph = 0;
  std::uint32_t cluster = 0;  // in the paragraph
  float advance = 0, dx = 0, dy = 0;
};

// The part of a run that falls on one line. A run that wraps yields a piece on each of its lines,
// and the run index leads back to its glyphs.
struct Piece {
  std::size_t run = 0;
  std::uint32_t start = 0, end = 0;
  FriBidiLevel level = 0;
};

// The no-break space is not among these, so it holds its neighbours together on a line.
bool IsBreakSpace(char32_t c) { return c == U' ' || c == U'\u3000' || c == U'\u200B'; }

// Scripts written without spaces between words, where a line may break beside nearly any
// character. Hangul is included, so Korean may break between syllables too.
bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Punctuation and small kana that must not start a line.
bool NoBreakBefore(char32_t c) {
  constexpr std::u32string_view kClosing =
      U"、。，．：；！？）」』】〕〉》ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々,.!?:;)]}";
  return kClosing.find(c) != std::u32string_view::npos;
}

// Joiners and variation selectors count as marks as well: they change the character before them
// and have to be shaped with the same face.
bool IsMark(char32_t c) {
  const auto category = codec::Category(c);
  return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC ||
         category == UTF8PROC_CATEGORY_ME || c == U'\u200D' || c == U'\u200C' || (c >= 0xFE00 && c <= 0xFE0F);
}

// Tabs become spaces and other control characters zero-width spaces, so no font is asked for them.
std::u32string Sanitised(std::u32string_view text) {
  std::u32string clean(text);
  for (char32_t& c : clean) {
    // The tab has to go first, since the next test would turn it into a zero-width space. Each
    // replacement is one code point for one, so indices into the original text stay valid.
    if (c == U'\t') c = U' ';
    if (c < 0x20 || c == 0x7F) c = U'\u200B';
  }
  return clean;
}

// The language lets a font choose regional forms of characters that share a code point.
hb_language_t LanguageFor(hb_script_t script) {
  switch (script) {
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA:
      return hb_language_from_string("ja", -1);
    case HB_SCRIPT_HANGUL:
      return hb_language_from_string("ko", -1);
    case HB_SCRIPT_HAN:
      return hb_language_from_string("zh-Hans", -1);
    default:
      return hb_language_get_default();
  }
}

bool IsRealScript(hb_script_t script) {
  return script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN;
}

// Spaces, digits and marks take the script of the text around them, so they do not split a run.
std::vector<hb_script_t> Scripts(std::u32string_view text) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::vector<hb_script_t> scripts(text.size());
  hb_script_t last = HB_SCRIPT_COMMON;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const hb_script_t own = hb_unicode_script(unicode, text[i]);
    // A character without a script of its own repeats the last real one, so a digit after a Hebrew
    // letter becomes Hebrew.
    scripts[i] = IsRealScript(own) ? (last = own) : last;
  }
  auto first = std::find_if(scripts.begin(), scripts.end(), IsRealScript);
  // Characters ahead of the first real script have nothing before them to copy and take that first
  // script instead. A text with no real script at all stays common.
  if (first != scripts.end()) std::fill(scripts.begin(), first, *first);
  return scripts;
}

// One embedding level per code point: even runs left to right, odd right to left.
std::vector<FriBidiLevel> BidiLevels(std::u32string_view text) {
  const auto length = static_cast<FriBidiStrIndex>(text.size());
  const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size(), 0);
  fribidi_get_bidi_types(chars, length, types.data());
  fribidi_get_bracket_types(chars, length, types.data(), brackets.data());
  // A neutral start lets FriBidi take the paragraph's direction from its first strong character.
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) ==
      0) {
    // A result of 0 means failure; the paragraph is then laid out left to right throughout.
    std::fill(levels.begin(), levels.end(), FriBidiLevel{0});
  }
  return levels;
}

// Marks stay with their base's face, neutral characters with the face before them where it has
// them, and letters take the first face of the chain that has them.
std::vector<int> Faces(FontSet& fonts, std::u32string_view text) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::vector<int> faces(text.size(), -1);
  int previous = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    const bool neutral = !IsRealScript(hb_unicode_script(unicode, c)) || IsMark(c);
    // Staying with the previous face keeps a space or a mark from splitting a run, which would
    // also cut kerning and mark placement.
    if (neutral && fonts.HasGlyph(previous, c)) {
      faces[i] = previous;
    } else if (c == U'\u200B') {
      // A zero-width space draws nothing, so a face without a glyph for it is no reason to change
      // face or show a missing box.
      faces[i] = previous >= 0 ? previous : fonts.FaceFor(U' ');
    } else {
      faces[i] = fonts.FaceFor(c, neutral ? previous : -1);
    }
    previous = faces[i];
  }
  return faces;
}

// The three inputs are parallel, one entry per code point. Levels 0, 0, 1 with equal scripts and
// faces give the runs [0, 2) and [2, 3). An empty paragraph has no runs.
std::vector<Run> Itemize(const std::vector<FriBidiLevel>& levels, const std::vector<hb_script_t>& scripts,
                         const std::vector<int>& faces) {
  std::vector<Run> runs;
  for (std::uint32_t i = 0; i < levels.size(); ++i) {
    const bool same = !runs.empty() && runs.back().level == levels[i] && runs.back().script == scripts[i] &&
                      runs.back().face == faces[i];
    if (same) {
      runs.back().end = i + 1;
    } else {
      runs.push_back({i, i + 1, levels[i], scripts[i], faces[i]});
    }
  }
  return runs;
}

// Rule L2 of the bidi algorithm on whole runs: from the highest level down to the lowest odd one,
// every stretch at that level or above turns around.
void ReorderPieces(std::vector<Piece>& pieces) {
  if (pieces.empty()) return;
  // With no odd level, lowestOdd stays above the levels found and the loop below does not run,
  // leaving left-to-right text as it is.
  int highest = 0, lowestOdd = 127;
  for (const Piece& piece : pieces) {
    highest = std::max(highest, static_cast<int>(piece.level));
    if (piece.level % 2 == 1) lowestOdd = std::min(lowestOdd, static_cast<int>(piece.level));
  }
  // Pieces A, B, C, D with levels 0, 1, 2, 1: the pass for level 2 turns C alone, the pass for
  // level 1 turns B to D, and the line reads A, D, C, B.
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (auto it = pieces.begin(); it != pieces.end();) {
      if (it->level < level) {
        ++it;
        continue;
      }
      auto end = std::find_if(it, pieces.end(), [level](const Piece& p) { return p.level < level; });
      std::reverse(it, end);
      it = end;
    }
  }
}

// Room is the box size less the content size and may be negative. A line of 120 in a box of 100
// leaves -20: centred it starts at -10 and sticks out equally on both sides, at the end it starts
// at -20.
float Offset(ui::Alignment alignment, float room, bool vertical) {
  using A = ui::Alignment;
  const bool start = vertical
                         ? (alignment == A::TopLeft || alignment == A::Top || alignment == A::TopRight)
                         : (alignment == A::TopLeft || alignment == A::Left || alignment == A::BottomLeft);
  const bool end = vertical
                       ? (alignment == A::BottomLeft || alignment == A::Bottom || alignment == A::BottomRight)
                       : (alignment == A::TopRight || alignment == A::Right || alignment == A::BottomRight);
  return start ? 0 : end ? room : room / 2;
}

}  // namespace

// One paragraph in all its stages. Shape has to fill runs, glyphs, advance and clusterStart before
// lines are broken or placed. Indices are local to the paragraph; offset turns them into indices
// of the whole text.
struct TextShaper::Paragraph {
  std::u32string text;
  std::uint32_t offset = 0;  // of the paragraph in the whole text
  // Borrowed from Layout's caller for the length of that call; PlaceLine reads the colours through
  // it.
  const MarkedText* marked = nullptr;
  std::vector<Run> runs;
  std::vector<std::vector<ShapedGlyph>> glyphs;  // per run, in HarfBuzz's (visual) order
  // In ems. A cluster's whole advance sits on its first code point and the others hold 0: for a
  // ligature of f and i, the f carries the width of both.
  std::vector<float> advance;                    // per code point, in logical order
  // False inside a cluster, where a break would tear a ligature or a base from its mark.
  std::vector<bool> clusterStart;

  float Width(std::uint32_t from, std::uint32_t to) const {
    float width = 0;
    for (std::uint32_t i = from; i < to; ++i) width += advance[i];
    return width;
  }
  bool CanBreakBefore(std::uint32_t i) const {
    // The check for 0 also guards the look at the character before i below.
    if (i == 0 || i >= text.size() || !clusterStart[i]) return false;
    // A break after a space comes before the punctuation rule, so a mark that follows a space may
    // still start a line.
    if (IsBreakSpace(text[i - 1]) && !IsBreakSpace(text[i])) return true;
    if (NoBreakBefore(text[i])) return false;
    // Beside a CJK character no space is needed, and a Latin word may break after its hyphen.
    return IsCjk(text[i]) || (IsCjk(text[i - 1]) && !IsBreakSpace(text[i])) || text[i - 1] == U'-';
  }
  std::uint32_t TrimmedEnd(std::uint32_t from, std::uint32_t to) const {
    while (to > from && IsBreakSpace(text[to - 1])) --to;
    return to;
  }
};

// The buffer is reused by all shaping calls, so one TextShaper can lay out just one text at a
// time.
TextShaper::TextShaper(FontSet& fonts) : fonts_(fonts), buffer_(hb_buffer_create()) {}

TextShaper::~TextShaper() { hb_buffer_destroy(buffer_); }

TextLayout TextShaper::Layout(std::string_view markup, const TextStyle& style) {
  return Layout(ParseMarkup(markup), style);
}

TextLayout TextShaper::Layout(const MarkedText& text, const TextStyle& style) {
  TextLayout layout;
  layout.palette = text.palette;
  layout.fontSize = style.fontSize;
  // The first face sets the line height and the baseline for all lines, so a fallback face in one
  // line does not change the spacing.
  const FaceMetrics metrics = fonts_.FaceCount() > 0 ? fonts_.Metrics(0) : FaceMetrics{};
  // The descender is negative below the baseline. With 0.9, -0.2 and a gap of 0.1, a size of 36
  // gives 1.2 * 36 = 43.2.
  layout.lineHeight = (metrics.ascender - metrics.descender + metrics.lineGap) * style.fontSize;
  std::uint32_t start = 0;
  // The comparison includes the size itself, so an empty text still gives one empty line, and a
  // text that ends in a newline gets an empty last line where a caret can stand.
  while (start <= text.text.size()) {
    std::size_t end = text.text.find(U'\n', start);
    if (end == std::u32string::npos) end = text.text.size();
    Paragraph paragraph;
    paragraph.text = Sanitised(std::u32string_view(text.text).substr(start, end - start));
    paragraph.offset = start;
    paragraph.marked = &text;
    Shape(paragraph);
    LayoutParagraph(paragraph, style, layout);
    start = static_cast<std::uint32_t>(end) + 1;
  }
  layout.extent.y = static_cast<float>(layout.lines.size()) * layout.lineHeight;
  const float top = Offset(style.alignment, style.box.y - layout.extent.y, true);
  const float ascent = metrics.ascender * style.fontSize;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    TextLine& line = layout.lines[i];
    line.top = top + static_cast<float>(i) * layout.lineHeight;
    line.baseline = line.top + ascent;
    line.left = Offset(style.alignment, style.box.x - line.width, false);
  }
  for (PlacedGlyph& glyph : layout.glyphs) {
    const TextLine& line = layout.lines[glyph.line];
    // Until here an origin counts from the start of its own line, on the baseline.
    glyph.origin = glyph.origin + ui::Vec2{line.left, line.baseline};
  }
  return layout;
}

void TextShaper::Shape(Paragraph& paragraph) {
  const std::u32string_view text(paragraph.text);
  // All three are computed on the whole paragraph, since levels, scripts and faces of neutral
  // characters depend on their neighbours.
  paragraph.runs = Itemize(BidiLevels(text), Scripts(text), Faces(fonts_, text));
  paragraph.advance.assign(text.size(), 0);
  paragraph.clusterStart.assign(text.size(), false);
  for (const Run& run : paragraph.runs) {
    std::vector<ShapedGlyph> glyphs;
    if (run.face < 0) {
      for (std::uint32_t i = run.start; i < run.end; ++i) glyphs.push_back({0, i, kMissingAdvance, 0, 0});
      if (run.level % 2 == 1) std::reverse(glyphs.begin(), glyphs.end());
    } else {
      // Clearing also drops direction, script and language, which is why they are set again for
      // each run.
      hb_buffer_clear_contents(buffer_);
      // The whole paragraph is passed with the run as a range in it: letters at the run's edges
      // join according to their neighbours, and clusters come back as paragraph indices.
      hb_buffer_add_codepoints(buffer_, reinterpret_cast<const hb_codepoint_t*>(text.data()),
                               static_cast<int>(text.size()), run.start,
                               static_cast<int>(run.end - run.start));
      hb_buffer_set_direction(buffer_, run.level % 2 == 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_buffer_set_script(buffer_, run.script);
      hb_buffer_set_language(buffer_, LanguageFor(run.script));
      hb_shape(fonts_.ShapingFont(run.face), buffer_, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
      const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &count);
      const float em = 1.0f / fonts_.UnitsPerEm(run.face);
      for (unsigned g = 0; g < count; ++g) {
        glyphs.push_back({infos[g].codepoint, infos[g].cluster, positions[g].x_advance * em,
                          positions[g].x_offset * em, positions[g].y_offset * em});
      }
    }
    for (const ShapedGlyph& glyph : glyphs) {
      // Several glyphs may share a cluster, such as a base and its mark, so their advances add up.
      paragraph.advance[glyph.cluster] += glyph.advance;
      paragraph.clusterStart[glyph.cluster] = true;
    }
    paragraph.glyphs.push_back(std::move(glyphs));
  }
}

// Greedy: a line takes code points until the next would overflow, then breaks at the last break
// opportunity before it. Returns the visible code points of each line.
std::vector<std::pair<std::uint32_t, std::uint32_t>> TextShaper::BreakLines(const Paragraph& paragraph,
                                                                            float limit,
                                                                            std::uint32_t& brokenWords) {
  const auto size = static_cast<std::uint32_t>(paragraph.text.size());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
  std::uint32_t lineStart = 0;
  float width = 0;  // of [lineStart, i)
  for (std::uint32_t i = 0; i < size; ++i) {
    // A limit of 0 turns wrapping off. A line takes at least one cluster however narrow the box
    // is, which keeps the loop moving. Spaces never overflow; they hang past the edge and are
    // trimmed at the break.
    const bool overflows = limit > 0 && i > lineStart && paragraph.clusterStart[i] &&
                           !IsBreakSpace(paragraph.text[i]) && width + paragraph.advance[i] > limit;
    if (overflows) {
      // With a limit of 4 and advances of 1, the text "ab cd" overflows at d, index 4. The search
      // goes back to 3, after the space; the line becomes [0, 2), the next starts at 3, and its
      // width restarts at 1 for the c already passed.
      std::uint32_t breakAt = i;
      while (breakAt > lineStart && !paragraph.CanBreakBefore(breakAt)) --breakAt;
      // A word longer than the line breaks where it overflows.
      if (breakAt == lineStart) {
        breakAt = i;
        ++brokenWords;
      }
      spans.emplace_back(lineStart, paragraph.TrimmedEnd(lineStart, breakAt));
      lineStart = breakAt;
      width = paragraph.Width(lineStart, i);
    }
    width += paragraph.advance[i];
  }
  // This comes after the loop unconditionally, so an empty paragraph yields the span [0, 0) and
  // with it a line.
  spans.emplace_back(lineStart, size);
  return spans;
}

// The runs of the line in visual order, each run's glyphs as HarfBuzz put them.
void TextShaper::PlaceLine(const Paragraph& paragraph, std::uint32_t first, std::uint32_t end,
                           const TextStyle& style, TextLayout& layout) {
  std::vector<Piece> pieces;
  for (std::size_t r = 0; r < paragraph.runs.size(); ++r) {
    const Run& run = paragraph.runs[r];
    // Clips the run to the line; a run outside it gives an empty range and is skipped.
    const std::uint32_t from = std::max(run.start, first), to = std::min(run.end, end);
    if (from < to) pieces.push_back({r, from, to, run.level});
  }
  // Reordering has to wait for the line breaks, because the bidi rule applies to each line by
  // itself.
  ReorderPieces(pieces);
  const auto& colors = paragraph.marked->colors;
  const auto line = static_cast<std::uint32_t>(layout.lines.size());
  float x = 0;
  for (const Piece& piece : pieces) {
    for (const ShapedGlyph& shaped : paragraph.glyphs[piece.run]) {
      // A run that wraps keeps the glyphs of all its lines together, so those of other lines are
      // skipped here.
      if (shaped.cluster < piece.start || shaped.cluster >= piece.end) continue;
      const std::uint32_t cluster = paragraph.offset + shaped.cluster;
      layout.glyphs.push_back(
          {paragraph.runs[piece.run].face, shaped.glyph, ui::Vec2{x + shaped.dx, -shaped.dy} * style.fontSize,
           shaped.advance * style.fontSize, cluster,
           cluster < colors.size() ? colors[cluster] : MarkedText::kOwnColor, piece.level % 2 == 1, line});
      x += shaped.advance;
    }
  }
  // Left, top and baseline stay 0 until Layout aligns the lines.
  layout.lines.push_back({paragraph.offset + first, paragraph.offset + end, 0, x * style.fontSize, 0, 0});
  layout.extent.x = std::max(layout.extent.x, x * style.fontSize);
}

void TextShaper::LayoutParagraph(Paragraph& paragraph, const TextStyle& style, TextLayout& layout) {
  // The limit is in ems like the advances: a box 360 wide at size 36 holds 10.
  const float limit = style.wrap && style.box.x > 0 ? style.box.x / style.fontSize : 0;
  for (const auto& [first, end] : BreakLines(paragraph, limit, layout.brokenWords))
    PlaceLine(paragraph, first, end, style, layout);
}

ui::Vec2 TextLayout::CaretPosition(std::uint32_t index) const {
  if (lines.empty()) return {0, 0};
  // The glyph with the highest cluster below index, used when no glyph starts at index: at the end
  // of a line, on a trimmed space or inside a ligature.
  const PlacedGlyph* before = nullptr;
  for (const PlacedGlyph& glyph : glyphs) {
    if (glyph.cluster == index) {
      // The caret stands on the side where reading enters the character, which is the right edge
      // in right-to-left text.
      return {glyph.rightToLeft ? glyph.origin.x + glyph.advance : glyph.origin.x, lines[glyph.line].top};
    }
    if (glyph.cluster < index && (!before || glyph.cluster >= before->cluster)) before = &glyph;
  }
  const TextLine* line = &lines.front();
  for (const TextLine& candidate : lines) {
    // Lines are in text order, so the last one starting at or before index is the caret's line.
    if (candidate.first <= index) line = &candidate;
  }
  // For "a" and a newline, index 2 is on the empty second line while the glyph before it is on the
  // first, so the caret goes to the start of the second.
  if (!before || before->line != static_cast<std::uint32_t>(line - lines.data()))
    return {line->left, line->top};
  return {before->rightToLeft ? before->origin.x : before->origin.x + before->advance, line->top};
}

}  // namespace ww::shaping
