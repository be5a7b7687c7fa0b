// What the account scripts check and keep of a player's secrets: nickname, password and e-mail
// rules, argon2id password hashes, and the keyed hash that is all the server keeps of a device id.
#pragma once

#include <optional>
#include <string>

#include "servers/common/key_file.h"

namespace ww::content::accounts {

// Why a nickname is refused (1–24 characters, no control characters, "<" or ">"), or nullopt.
std::optional<std::string> NicknameProblem(const std::string& nickname);
// Why a password is refused (at least 5 characters, a digit and a capital letter), or nullopt.
std::optional<std::string> PasswordProblem(const std::string& password);
// The game's own e-mail check: dotted words or a short name before "@", an IPv4 address or
// labels with a 2–4 letter top-level name after it.
bool EmailAddressValid(const std::string& email);

// argon2id at libsodium's interactive limits, in its own self-describing text form.
std::optional<std::string> HashPassword(const std::string& password);
bool PasswordMatches(const std::string& hash, const std::string& password);

// Device identifiers are kept only as a BLAKE2b hash keyed with the server's device key.
class DeviceHasher {
 public:
  static constexpr std::size_t kKeyBytes = 32;
  explicit DeviceHasher(server::Key key);
  std::string Hash(const std::string& deviceId) const;

 private:
  server::Key key_;
};

}  // namespace ww::content::accounts
