// PCRE2 regular expressions that understand Unicode (UTF and UCP), compiled once and reused.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace ww::codec {

// The subject of a match may hold invalid UTF-8; such bytes simply never match anything.
// One Regex keeps one match buffer, so a single object must not be used by two threads at once.
class Regex {
 public:
  enum Flags : unsigned {
    kNone = 0,
    kCaseless = 1u << 0,   // Unicode case folding: "Ő" matches "ő"
    kMultiline = 1u << 1,  // ^ and $ also at line breaks
    kDotAll = 1u << 2,     // . also matches a line break
    kExtended = 1u << 3,   // whitespace and # comments in the pattern are ignored
  };

  struct Match {
    std::size_t offset = 0;  // byte offset of the whole match in the subject
    // groups[0] is the whole match, then one per capture group; a group that took no part is "".
    std::vector<std::string> groups;
  };

  // On failure, *error (when given) says what is wrong and at which byte offset of the pattern.
  static std::optional<Regex> Compile(std::string_view pattern, unsigned flags = kNone,
                                      std::string* error = nullptr);

  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;
  ~Regex();

  // True when the pattern matches the whole subject, not just a part of it.
  bool Matches(std::string_view subject) const;
  std::optional<Match> Search(std::string_view subject) const;
  // Every match, left to right, without overlaps; an empty match never repeats at one position.
  std::vector<Match> FindAll(std::string_view subject) const;
  // $1, ${1}, ${name} and $$ in the replacement; nullopt when it names a missing group or is malformed.
  std::optional<std::string> ReplaceAll(std::string_view subject, std::string_view replacement) const;

 private:
  struct CodeDeleter {
    void operator()(pcre2_real_code_8* code) const;
  };
  struct MatchDataDeleter {
    void operator()(pcre2_real_match_data_8* data) const;
  };

  Regex(pcre2_real_code_8* code, pcre2_real_match_data_8* data);
  int MatchAt(std::string_view subject, std::size_t start, unsigned options) const;
  Match Collect(std::string_view subject, int count) const;

  std::unique_ptr<pcre2_real_code_8, CodeDeleter> code_;
  std::unique_ptr<pcre2_real_match_data_8, MatchDataDeleter> data_;
};

}  // namespace ww::codec
