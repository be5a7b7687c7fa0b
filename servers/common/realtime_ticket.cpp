// Signing and checking realtime tickets with libsodium; the tag compares in constant time.
#include "servers/common/realtime_ticket.h"

#include <sodium.h>

#include <charconv>
#include <vector>

namespace ww::server {
namespace {

// Builds a ticket by joining the claims with dots and appending a keyed tag of that text.
// CheckTicket recomputes the tag over everything before the last dot, and only when it matches
// does it split and decode the claims. Both sides go through Tag, so the signed text must stay the
// same byte for byte.
constexpr int kBase64 = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

std::string Base64(const std::string& text) {
  std::string out(sodium_base64_ENCODED_LEN(text.size(), kBase64), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    kBase64);
  // The encoded length counts the closing NUL, 5 for the three letters "Bob", so the string is cut
  // back to its 4 characters.
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

std::optional<std::string> FromBase64(const std::string& text) {
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  // Decoded bytes never outnumber the digits, so out is large enough; with no end pointer given,
  // trailing characters that do not decode are an error.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &length, nullptr, kBase64) != 0)
    return std::nullopt;
  out.resize(length);
  return out;
}

std::string Tag(const Key& key, const std::string& message) {
  unsigned char tag[crypto_auth_BYTES];
  // crypto_auth takes no key length and reads a fixed 32 bytes, so the key must be at least that
  // long.
  crypto_auth(tag, reinterpret_cast<const unsigned char*>(message.data()), message.size(), key.data());
  return ToHex(tag, sizeof tag);
}

bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() <= 20 && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string SignTicket(const Key& key, const TicketClaims& claims) {
  const std::string message =
      claims.userId + "." + Base64(claims.nickname) + "." + std::to_string(claims.expiry);
  return message + "." + Tag(key, message);
}

std::optional<TicketClaims> CheckTicket(const Key& key, const std::string& ticket, std::int64_t now) {
  if (key.size() != kTicketKeyBytes) return std::nullopt;
  const auto lastDot = ticket.rfind('.');
  if (lastDot == std::string::npos) return std::nullopt;
  const std::string message = ticket.substr(0, lastDot);
  const std::string expected = Tag(key, message);
  const std::string given = ticket.substr(lastDot + 1);
  // The sizes are compared first because sodium_memcmp reads the same number of bytes from both.
  if (given.size() != expected.size() || sodium_memcmp(given.data(), expected.data(), expected.size()) != 0)
    return std::nullopt;
  // Digits and base64url hold no dot, so the outer two dots bound the nickname: "42.Qm9i.900"
  // gives 42, "Bob" and 900.
  const auto first = message.find('.'), second = message.rfind('.');
  if (first == std::string::npos || first == second) return std::nullopt;
  TicketClaims claims;
  claims.userId = message.substr(0, first);
  const auto nickname = FromBase64(message.substr(first + 1, second - first - 1));
  const std::string expiry = message.substr(second + 1);
  if (!AllDigits(claims.userId) || !nickname || !AllDigits(expiry)) return std::nullopt;
  claims.nickname = *nickname;
  // Twenty digits can overflow the signed 64-bit expiry; from_chars then leaves it at 0, which the
  // next test refuses for any positive now.
  std::from_chars(expiry.data(), expiry.data() + expiry.size(), claims.expiry);
  if (claims.expiry < now) return std::nullopt;
  return claims;
}

}  // namespace ww::server
