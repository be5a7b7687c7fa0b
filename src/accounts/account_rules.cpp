// The account screens' checks and reply readers.
#include "accounts/account_rules.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/codec/email_address.h"
#include "platform/codec/utf8.h"

namespace ww::accounts {
namespace {

constexpr std::size_t kMinimumPasswordLength = 5;
// Identifiers stay text throughout, so this limits their length only and no integer type has to
// hold them.
constexpr std::size_t kMaximumIdDigits = 20;
// A minimum, not an exact count: lines after the eighth, such as the empty one a final line feed
// leaves, are ignored.
constexpr std::size_t kStatusLines = 8;

// The empty test is needed because all_of is true for an empty range.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// from_chars stops quietly at the first character it cannot use, so the end is compared too: "12x"
// gives nullopt, not 12. 2147483648 is out of range and also gives nullopt, while "-3" is read as
// -3.
std::optional<std::int32_t> Counter(std::string_view text) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The views point into `text`, which must outlive them. There is at least one line even for empty
// text, so front() is valid; "a\nb\n" gives "a", "b" and an empty line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

std::optional<std::string> Unless(std::string_view line, std::string_view absent) {
  if (line == absent) return std::nullopt;
  return std::string(line);
}

}  // namespace

bool ValidateEmail(std::string_view address) {
  return !address.empty() && codec::MatchesEmailPattern(address);
}

std::optional<std::string> NewPasswordProblem(std::span<const std::string_view> fields,
                                              std::string_view password, std::string_view repeat) {
  if (std::any_of(fields.begin(), fields.end(), [](std::string_view field) { return field.empty(); }))
    return "All fields needs to be populated in order to change password";
  // Length is counted in characters, not bytes: "Ñandú" takes 7 bytes but counts as 5. Likewise a
  // capital of any script passes, not only A to Z.
  const std::u32string characters = codec::Decode(password);
  if (characters.size() < kMinimumPasswordLength) return "Password must be at least 5 characters long";
  const bool digit = std::any_of(characters.begin(), characters.end(), codec::IsDigit);
  const bool capital = std::any_of(characters.begin(), characters.end(),
                                   [](char32_t c) { return codec::Category(c) == UTF8PROC_CATEGORY_LU; });
  if (!digit || !capital) return "Password must contain at least one number and one capital letter";
  if (password != repeat) return "Passwords do not match";
  return std::nullopt;
}

std::optional<std::string> RegistrationId(std::string_view reply) {
  // Only one line feed is forgiven: "12\n" gives "12", while "12\r\n" still holds a non-digit and
  // gives nullopt.
  if (reply.ends_with('\n')) reply.remove_suffix(1);
  if (!AllDigits(reply) || reply.size() > kMaximumIdDigits) return std::nullopt;
  return std::string(reply);
}

std::optional<LoginStatus> ParseLoginStatus(std::string_view reply) {
  const auto lines = Lines(reply);
  // Tested before the line count, since this valid reply is a single line. The default status it
  // returns has loggedIn false, which callers must keep apart from nullopt.
  if (lines.front() == "Not logged in") return LoginStatus{};
  if (lines.size() < kStatusLines || !AllDigits(lines[0]) || lines[0].size() > kMaximumIdDigits)
    return std::nullopt;
  const auto played = Counter(lines[5]);
  const auto won = Counter(lines[6]);
  const auto abandoned = Counter(lines[7]);
  if (!played || !won || !abandoned) return std::nullopt;
  // The values are matched to LoginStatus by position, so reordering its members means reordering
  // these.
  LoginStatus status{true,
                     std::string(lines[0]),
                     Unless(lines[1], "No email added"),
                     Unless(lines[2], "No avatar name added"),
                     Unless(lines[3], "No avatar picture added"),
                     Unless(lines[4], "No avatar death sound added"),
                     *played,
                     *won,
                     *abandoned};
  return status;
}

// Cutting after decoding never splits a multi-byte character. The minimum keeps resize from
// padding a shorter name with zero characters.
std::string LanguageCode(std::string_view systemLanguage) {
  std::u32string characters = codec::Decode(systemLanguage);
  characters.resize(std::min<std::size_t>(characters.size(), 3));
  return codec::ToUpper(codec::Encode(characters));
}

// A 4xx reply with an empty body falls through to the transport's error, as does a 5xx reply
// whatever its body holds.
std::string FailureMessage(const services::HttpResponse& response) {
  if (response.status >= 400 && response.status < 500 && !response.body.empty()) return response.body;
  return response.error;
}

}  // namespace ww::accounts
