// Unicode case mapping, validation, normalisation, code points, categories and log excerpts,
// including bad bytes.
#include "platform/codec/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace ww::codec {
namespace {

// Runs the UTF-8 helpers over tables of inputs and expected results. Case mapping comes first,
// then validation, conversion to and from code points, composition, character classes and log
// excerpts. Malformed bytes do not make the conversions fail: each becomes U+FFFD, or a question
// mark in an excerpt, so the output is valid UTF-8 whatever came in. A caller that must tell
// damaged text from good text needs IsValidUtf8 on the original bytes.
struct CasePair {
  const char* lower;
  const char* upper;
};

constexpr CasePair kRoundTrips[] = {
    {"árvíztűrő tükörfúrógép", "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP"},
    {"αθήνα", "ΑΘΉΝΑ"},
    {"ёлка, москва", "ЁЛКА, МОСКВА"},
    {"abc-123 !?", "ABC-123 !?"},
    {"ǆ", "Ǆ"},
    {"", ""},
};

TEST(Utf8Case, UpperAndLowerRoundTrip) {
  for (const CasePair& c : kRoundTrips) {
    EXPECT_EQ(ToUpper(c.lower), c.upper) << c.lower;
    EXPECT_EQ(ToLower(c.upper), c.lower) << c.upper;
  }
}

// upper selects the function under test: ToUpper when true, ToLower when false.
struct OneWay {
  const char* input;
  bool upper;
  const char* expected;
};

// Mappings that do not round trip: simple mappings only, no locale and no context.
constexpr OneWay kOneWay[] = {
    {"straße", true, "STRAẞE"}, {"STRAẞE", false, "straße"},
    {"ς", true, "Σ"},           {"ΟΔΟΣ", false, "οδοσ"},
    {"i", true, "I"},           {"ı", true, "I"},
    {"İ", false, "i"},          {"İ", true, "İ"},
    {"I", false, "i"},          {"ǅ", true, "Ǆ"},
    {"ǅ", false, "ǆ"},
};

TEST(Utf8Case, SimpleMappingsWithoutLocaleOrContext) {
  // One code point maps to one code point, so "ß" becomes "ẞ" and not "SS". Neighbours are
  // ignored, so the last letter of "ΟΔΟΣ" becomes "σ" and not the final form "ς".
  for (const OneWay& c : kOneWay) {
    EXPECT_EQ(c.upper ? ToUpper(c.input) : ToLower(c.input), c.expected)
        << c.input << (c.upper ? " upper" : " lower");
  }
}

TEST(Utf8Case, InvalidBytesBecomeReplacementCharacters) {
  // The literals are split because "b" is a hex digit and would otherwise join the \xFF escape.
  EXPECT_EQ(ToUpper("a\xFF"
                    "b"),
            "A\uFFFD"
            "B");
  EXPECT_EQ(ToLower("\xC3"), "\uFFFD");
  // A truncated three-byte sequence is two bad bytes, each replaced.
  EXPECT_EQ(ToLower("X\xE2\x82"), "x\uFFFD\uFFFD");
  // An encoded surrogate and an overlong slash: neither may pass through the mapping unchanged.
  EXPECT_TRUE(IsValidUtf8(ToUpper("\xED\xA0\x80\xC0\xAF")));
}

// bytes is a std::string because one case holds a NUL, where a plain C string would end.
struct Validity {
  const char* name;
  std::string bytes;
  bool valid;
};

TEST(Utf8, IsValidUtf8) {
  // The two boundary rows differ by one code point: F4 8F BF BF is U+10FFFF, the last one, and F4
  // 90 80 80 would be U+110000. A literal U+FFFD is valid, so finding one in a text does not prove
  // that the text was damaged.
  const Validity cases[] = {
      {"empty", "", true},
      {"ascii with nul", std::string("a\0b", 3), true},
      {"two, three, four bytes", "ő€😀", true},
      {"literal replacement character", "\uFFFD", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"lone continuation byte", "\x80", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong nul", "\xC0\x80", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"truncated at end", "ab\xE2\x82", false},
      {"never valid byte", "\xFE", false},
  };
  for (const Validity& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.name;
}

TEST(Utf8, DecodeAndEncodeCodepoints) {
  EXPECT_EQ(Decode("aő€😀"), U"aő€😀");
  EXPECT_EQ(Encode(U"aő€😀"), "aő€😀");
  EXPECT_EQ(Decode("a\x80"
                   "b"),
            U"a\uFFFD"
            "b");
  // A surrogate and two values above U+10FFFF have no UTF-8 form, and each becomes one U+FFFD.
  const char32_t unencodable[] = {U'x', 0xD800, 0x110000, 0xFFFFFFFF};
  EXPECT_EQ(Encode(std::u32string_view(unencodable, 4)), "x\uFFFD\uFFFD\uFFFD");
}

TEST(Utf8, CodepointCount) {
  EXPECT_EQ(CodepointCount(""), 0u);
  // Nine code points in 13 bytes, since four of the letters take two bytes each.
  EXPECT_EQ(CodepointCount("árvíztűrő"), 9u);
  EXPECT_EQ(CodepointCount("😀😀"), 2u);
  // "a" plus two bad bytes makes 3, because each byte of a truncated sequence counts by itself.
  EXPECT_EQ(CodepointCount("a\xE2\x82"), 3u);
}

TEST(Utf8, ToNfcComposes) {
  EXPECT_EQ(ToNfc("e\u0301"), "\u00E9");
  EXPECT_EQ(ToNfc("to\u0308ko\u030Bs"), "tökős");
  EXPECT_EQ(ToNfc("\u212B"), "\u00C5");  // the Angstrom sign is a singleton decomposition
  // Two Hangul letters join into one syllable.
  EXPECT_EQ(ToNfc("\u1100\u1161"), "\uAC00");
  EXPECT_EQ(ToNfc("already nfc: ő"), "already nfc: ő");
  // The NUL does not end the text: 5 bytes go in, and 4 come out because "e" and its two-byte
  // accent become one two-byte letter.
  EXPECT_EQ(ToNfc(std::string("a\0e\u0301", 5)), std::string("a\0\u00E9", 4));
  EXPECT_EQ(ToNfc("e\u0301\xFF"), "\u00E9\uFFFD");
}

// At most one flag is true in a row; a row with none is a character that all four tests must
// reject.
struct Classified {
  char32_t codepoint;
  bool letter, digit, space, punctuation;
};

TEST(Utf8, Categories) {
  // "Ⅻ" and "½" are numeric but not digits, and "+" is a symbol rather than punctuation. Tab,
  // newline and U+0085 are control characters by category yet count as whitespace, while the
  // zero-width space U+200B does not.
  const Classified cases[] = {
      {U'a', true, false, false, false},      {U'ő', true, false, false, false},
      {U'Ж', true, false, false, false},      {U'中', true, false, false, false},
      {U'ǅ', true, false, false, false},      {U'ʰ', true, false, false, false},
      {U'7', false, true, false, false},      {U'٣', false, true, false, false},
      {U'Ⅻ', false, false, false, false},     {U'½', false, false, false, false},
      {U' ', false, false, true, false},      {U'\t', false, false, true, false},
      {U'\n', false, false, true, false},     {U'\u0085', false, false, true, false},
      {U'\u00A0', false, false, true, false}, {U'\u3000', false, false, true, false},
      {U'\u2028', false, false, true, false}, {U'\u200B', false, false, false, false},
      {U'.', false, false, false, true},      {U'_', false, false, false, true},
      {U'—', false, false, false, true},      {U'«', false, false, false, true},
      {U'¿', false, false, false, true},      {U'「', false, false, false, true},
      {U'+', false, false, false, false},     {U'😀', false, false, false, false},
      {0x110000, false, false, false, false},
  };
  for (const Classified& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c.codepoint));
    EXPECT_EQ(IsLetter(c.codepoint), c.letter);
    EXPECT_EQ(IsDigit(c.codepoint), c.digit);
    EXPECT_EQ(IsWhitespace(c.codepoint), c.space);
    EXPECT_EQ(IsPunctuation(c.codepoint), c.punctuation);
  }
  EXPECT_EQ(Category(U'ő'), UTF8PROC_CATEGORY_LL);
  EXPECT_EQ(Category(U'Ő'), UTF8PROC_CATEGORY_LU);
  // A value past the end of Unicode is reported as unassigned instead of failing.
  EXPECT_EQ(Category(0x110000), UTF8PROC_CATEGORY_CN);
}

// What a log line may quote of outside text: one line, valid UTF-8, never past the bound.
TEST(Utf8, LogExcerptKeepsOneLineWithinTheBound) {
  // The ellipsis takes 3 bytes of the bound. "ABCDEFGHIJK" is 11 bytes against 10, so 7 letters
  // remain. "AAAAAÁRVÍZ" is 12 against 9, which leaves 6; "Á" would need bytes 6 and 7, so it goes
  // and the result is 8 bytes long. A control character or line separator becomes one question
  // mark, however many bytes it had.
  const struct {
    std::string text;
    std::size_t maxBytes;
    std::string excerpt;
  } cases[] = {
      {"ANA", 10, "ANA"},
      {"ÁRVÍZ", 7, "ÁRVÍZ"},             // 7 bytes: within the bound, not cut
      {"ABCDEFGHIJ", 10, "ABCDEFGHIJ"},  // exactly the bound
      {"ABCDEFGHIJK", 10, "ABCDEFG\u2026"},
      {"AAAAAÁRVÍZ", 9, "AAAAA\u2026"},  // the cut never splits "Á"
      {"two\nlines\r\tand\x7f", 40, "two?lines??and?"},
      {"a\u2028b\u0085c", 40, "a?b?c"},  // line separator and C1 next-line
      {std::string("bad\xff\xc3", 5), 40, "bad??"},
      {"", 5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string excerpt = LogExcerpt(c.text, c.maxBytes);
    EXPECT_EQ(excerpt, c.excerpt);
    // Checked apart from the expected text, so that a new row with a wrong expectation still
    // cannot hide an excerpt that is too long or malformed.
    EXPECT_LE(excerpt.size(), c.maxBytes);
    EXPECT_TRUE(IsValidUtf8(excerpt));
  }
}

}  // namespace
}  // namespace ww::codec
