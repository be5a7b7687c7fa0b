// Regex over the 8-bit PCRE2 library with UTF, UCP and tolerance of invalid subjects.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/codec/regex.h"

#include <pcre2.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace ww::codec {
namespace {

// Wraps a compiled PCRE2 pattern together with a match buffer. Compile builds both, and MatchAt
// runs the pattern and leaves the group offsets in the buffer. Those offsets must be read, by
// Collect or the caller, before the next match on the same object overwrites them. ReplaceAll
// lends the same buffer to pcre2_substitute, so it overwrites them too.
std::uint32_t CompileOptions(unsigned flags) {
  std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (flags & Regex::kCaseless) options |= PCRE2_CASELESS;
  if (flags & Regex::kMultiline) options |= PCRE2_MULTILINE;
  if (flags & Regex::kDotAll) options |= PCRE2_DOTALL;
  if (flags & Regex::kExtended) options |= PCRE2_EXTENDED;
  return options;
}

std::string ErrorText(int code) {
  std::array<PCRE2_UCHAR, 256> buffer{};
  // A negative result means PCRE2 has no complete text for the code, so the number is shown
  // instead.
  if (pcre2_get_error_message(code, buffer.data(), buffer.size()) < 0) return "error " + std::to_string(code);
  return reinterpret_cast<const char*>(buffer.data());
}

// Where to search next after an empty match at `at`: one whole UTF-8 sequence further.
std::size_t NextCharacter(std::string_view subject, std::size_t at) {
  // In "őa" (C5 91 61) a call with 0 steps to 1, skips the continuation byte 91 and returns 2. At
  // the end of the subject it returns size + 1, which ends the loop in FindAll.
  ++at;
  while (at < subject.size() && (static_cast<unsigned char>(subject[at]) & 0xC0) == 0x80) ++at;
  return at;
}

}  // namespace

void Regex::CodeDeleter::operator()(pcre2_real_code_8* code) const { pcre2_code_free(code); }
void Regex::MatchDataDeleter::operator()(pcre2_real_match_data_8* data) const { pcre2_match_data_free(data); }

// Takes ownership of both pointers.
Regex::Regex(pcre2_real_code_8* code, pcre2_real_match_data_8* data) : code_(code), data_(data) {}
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

std::optional<Regex> Regex::Compile(std::string_view pattern, unsigned flags, std::string* error) {
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                       CompileOptions(flags), &code, &offset, nullptr);
  if (compiled == nullptr) {
    if (error) *error = ErrorText(code) + " at offset " + std::to_string(offset);
    return std::nullopt;
  }
  // Sized from the pattern, the buffer has room for every group, so pcre2_match has no cause to
  // return 0 for lack of space.
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(compiled, nullptr);
  if (data == nullptr) {
    // No Regex owns the code yet, so it is freed by hand.
    pcre2_code_free(compiled);
    if (error) *error = "out of memory for match data";
    return std::nullopt;
  }
  return Regex(compiled, data);
}

// Returns one more than the highest group that was set, or a negative value for no match or an
// error. The whole subject is passed along with the start offset, so lookbehind and ^ still see
// the text before it.
int Regex::MatchAt(std::string_view subject, std::size_t start, unsigned options) const {
  return pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                     options, data_.get(), nullptr);
}

Regex::Match Regex::Collect(std::string_view subject, int count) const {
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_.get());
  std::uint32_t groups = 0;
  pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
  Match match;
  match.offset = ovector[0];
  for (std::uint32_t i = 0; i <= groups; ++i) {
    const PCRE2_SIZE begin = ovector[2 * i];
    const PCRE2_SIZE end = ovector[2 * i + 1];
    // Groups from `count` on were not set, and lower ones can be unset too. For (a)|(b) on "b" the
    // count is 3: group 1 is unset and gives "", group 2 gives "b".
    const bool set = static_cast<int>(i) < count && begin != PCRE2_UNSET && begin <= end;
    match.groups.emplace_back(set ? subject.substr(begin, end - begin) : std::string_view{});
  }
  return match;
}

bool Regex::Matches(std::string_view subject) const {
  // Anchoring both ends makes PCRE2 try further alternatives until one reaches the end: a|ab
  // matches all of "ab", though its first branch stops after "a".
  if (MatchAt(subject, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED) <= 0) return false;
  // With invalid UTF allowed, PCRE2 ends the subject at the first bad byte for ENDANCHORED.
  return pcre2_get_ovector_pointer(data_.get())[1] == subject.size();
}

std::optional<Regex::Match> Regex::Search(std::string_view subject) const {
  const int count = MatchAt(subject, 0, 0);
  if (count <= 0) return std::nullopt;
  return Collect(subject, count);
}

std::vector<Regex::Match> Regex::FindAll(std::string_view subject) const {
  std::vector<Match> matches;
  std::size_t start = 0;
  bool afterEmpty = false;
  // The end itself is searched too, as an empty match can sit there. For x* on "ax" the matches
  // are "" at 0, "x" at 1 and "" at 2.
  while (start <= subject.size()) {
    // After an empty match, first look for a non-empty one at the same place, as Perl does.
    const unsigned options = afterEmpty ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
    const int count = MatchAt(subject, start, options);
    if (count <= 0) {
      // After an empty match, a failure only rules out a non-empty one at this place, so the
      // search goes on one character later. Otherwise nothing is left to find.
      if (!afterEmpty) break;
      afterEmpty = false;
      start = NextCharacter(subject, start);
      continue;
    }
    matches.push_back(Collect(subject, count));
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_.get());
    afterEmpty = ovector[0] == ovector[1];
    // \K can report an end before the start; never step backwards.
    start = std::max<std::size_t>(start, ovector[1]);
  }
  return matches;
}

std::optional<std::string> Regex::ReplaceAll(std::string_view subject, std::string_view replacement) const {
  const std::uint32_t options =
      PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY;
  // A first guess with room for one replacement and some spare; a result that needs more takes the
  // second attempt.
  std::string out(subject.size() + replacement.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE length = out.size();
    const int result =
        pcre2_substitute(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                         options, data_.get(), nullptr, reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                         replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
    if (result >= 0) {
      // On success the length leaves out the terminating zero, for which PCRE2 also needed room.
      out.resize(length);
      return out;
    }
    if (result != PCRE2_ERROR_NOMEMORY) return std::nullopt;
    // With OVERFLOW_LENGTH the failed call reported the exact size it needs.
    out.assign(length, '\0');
  }
  return std::nullopt;
}

}  // namespace ww::codec
