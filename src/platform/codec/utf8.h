// Unicode-aware text helpers over utf8proc: case mapping, normalisation, code points, categories.
//
// Invalid UTF-8 never fails a call: every function that transforms or counts text treats each byte
// that does not start a well-formed sequence (stray continuation, overlong form, surrogate, value past
// U+10FFFF, truncated sequence) as one U+FFFD REPLACEMENT CHARACTER, so the output is always valid.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <utf8proc.h>

namespace ww::codec {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Code point by code point with Unicode's simple case mappings and no locale, so the length in code
// points never changes: "straße" becomes "STRAẞE" (capital sharp s, not "STRASSE"), a capital sigma
// always lowers to "σ" (never the final "ς"), and Turkish "İ" lowers to a plain "i".
std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);

bool IsValidUtf8(std::string_view text);
std::string ToNfc(std::string_view text);
std::size_t CodepointCount(std::string_view text);

// Outside text fit to quote in a one-line log entry: control characters, line and paragraph
// separators and invalid bytes become "?", and a text longer than maxBytes is cut at a whole
// character and ends in "…" (which the bound leaves room for).
std::string LogExcerpt(std::string_view text, std::size_t maxBytes);

std::u32string Decode(std::string_view text);
// Surrogates and values past U+10FFFF are written as U+FFFD.
std::string Encode(std::u32string_view codepoints);

utf8proc_category_t Category(char32_t codepoint);
bool IsLetter(char32_t codepoint);
// Decimal digits of any script (category Nd), not other numerals such as Roman or fractions.
bool IsDigit(char32_t codepoint);
// Unicode's White_Space property: the separators plus tab, line feed, vertical tab, form feed,
// carriage return and next line.
bool IsWhitespace(char32_t codepoint);
bool IsPunctuation(char32_t codepoint);

}  // namespace ww::codec
