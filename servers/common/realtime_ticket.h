// The short-lived ticket with which an account reaches the realtime service: the content server
// signs "ID.NICK.EXPIRY" with a key the two servers share, and the realtime service checks it.
//   ID      the account's decimal identifier
//   NICK    the nickname in base64url without padding
//   EXPIRY  Unix seconds after which the ticket is refused
//   TAG     lowercase hex of the HMAC-SHA-512-256 (libsodium crypto_auth) of "ID.NICK.EXPIRY"
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "servers/common/key_file.h"

namespace ww::server {

inline constexpr std::size_t kTicketKeyBytes = 32;

struct TicketClaims {
  std::string userId;
  std::string nickname;
  std::int64_t expiry = 0;
};

std::string SignTicket(const Key& key, const TicketClaims& claims);

// The claims of a ticket whose tag is right and whose expiry has not passed at `now`.
std::optional<TicketClaims> CheckTicket(const Key& key, const std::string& ticket, std::int64_t now);

}  // namespace ww::server
