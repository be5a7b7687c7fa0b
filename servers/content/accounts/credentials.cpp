// The rules and hashes of the account secrets, on libsodium and utf8proc, and the shared e-mail pattern.
#include "servers/content/accounts/credentials.h"

#include <sodium.h>
#include <utf8proc.h>

#include "platform/codec/email_address.h"

namespace ww::content::accounts {
namespace {

// Judges nicknames, passwords and e-mail addresses, and turns passwords and device ids into the
// forms to be stored. The nickname and password rules walk the text with EachCodePoint, so they
// count code points, not bytes, and report the first rule broken. Password hashes are salted, so
// the same password gives a different text each time and must be checked with PasswordMatches;
// device hashes are repeatable under one key, so equal ids can be found by equal hashes.
constexpr std::size_t kMaximumNicknameLength = 24;
constexpr std::size_t kMinimumPasswordLength = 5;

// Calls `visit` with each code point; false when the text is not valid UTF-8.
template <typename Visit>
bool EachCodePoint(const std::string& text, Visit visit) {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  utf8proc_ssize_t at = 0;
  const auto size = static_cast<utf8proc_ssize_t>(text.size());
  while (at < size) {
    utf8proc_int32_t codePoint = 0;
    const auto length = utf8proc_iterate(bytes + at, size - at, &codePoint);
    // utf8proc reports a bad sequence as a negative length. By then `visit` has seen the code
    // points before it, so callers must drop what they gathered when this returns false.
    if (length <= 0) return false;
    visit(codePoint);
    at += length;
  }
  return true;
}

}  // namespace

std::optional<std::string> NicknameProblem(const std::string& nickname) {
  std::size_t length = 0;
  bool forbidden = false;
  // "Zoë" with a precomposed ë is four bytes but counts as three characters; a separate combining
  // mark would count as one more.
  const bool valid = EachCodePoint(nickname, [&](utf8proc_int32_t c) {
    ++length;
    const auto category = utf8proc_category(c);
    forbidden = forbidden || c == '<' || c == '>' || category == UTF8PROC_CATEGORY_CC;
  });
  if (!valid) return "nickname is not valid UTF-8";
  if (length == 0 || length > kMaximumNicknameLength) return "nickname must be 1 to 24 characters";
  if (forbidden) return "nickname holds a control character, < or >";
  return std::nullopt;
}

std::optional<std::string> PasswordProblem(const std::string& password) {
  std::size_t length = 0;
  bool digit = false, capital = false;
  const bool valid = EachCodePoint(password, [&](utf8proc_int32_t c) {
    ++length;
    const auto category = utf8proc_category(c);
    // Decimal digits and capitals of any script count: "Élan7" passes with five code points, É as
    // the capital and 7 as the digit.
    digit = digit || category == UTF8PROC_CATEGORY_ND;
    capital = capital || category == UTF8PROC_CATEGORY_LU;
  });
  if (!valid) return "password is not valid UTF-8";
  if (length < kMinimumPasswordLength) return "Password must be at least 5 characters long";
  if (!digit || !capital) return "Password must contain at least one number and one capital letter";
  return std::nullopt;
}

bool EmailAddressValid(const std::string& email) {
  return !email.empty() && codec::MatchesEmailPattern(email);
}

std::optional<std::string> HashPassword(const std::string& password) {
  // Calling sodium_init again is harmless: it returns 1 once the library is ready, and only a
  // negative value is a failure.
  if (sodium_init() < 0) return std::nullopt;
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return std::nullopt;
  return std::string(hash);
}

bool PasswordMatches(const std::string& hash, const std::string& password) {
  // The salt and cost limits are read from the hash text, so hashes made under other limits still
  // verify.
  return sodium_init() >= 0 && crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

DeviceHasher::DeviceHasher(server::Key key) : key_(std::move(key)) {}

std::string DeviceHasher::Hash(const std::string& deviceId) const {
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(deviceId.data()),
                     deviceId.size(), key_.data(), key_.size());
  return server::ToHex(digest, sizeof digest);
}

}  // namespace ww::content::accounts
