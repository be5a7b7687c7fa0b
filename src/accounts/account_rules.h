// The account screens' rules on plain text: the e-mail and password checks, and reading the
// replies of the account scripts (registration, login status, refusals).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/services/http.h"

namespace ww::accounts {

// False for an empty address; else whether the whole address matches the account screens'
// pattern (word characters of any script before the "@", an IPv4 address or ASCII labels after it).
bool ValidateEmail(std::string_view address);

// The first check a new password and its repetition fail, as the message the player reads, in the
// order the checks run: an empty field among `fields`, the length, a digit and a capital letter,
// the repetition. Nullopt when the password may be sent.
std::optional<std::string> NewPasswordProblem(std::span<const std::string_view> fields,
                                              std::string_view password, std::string_view repeat);

// The account identifier a registration reply carries: 1 to 20 decimal digits once one trailing
// line feed is dropped; nullopt for any other reply, which is then a message for the player.
std::optional<std::string> RegistrationId(std::string_view reply);

// What "checkloginstatus.php" said of the device. Absent lines of an account without them are
// nullopt (the server's "No email added" and the like).
struct LoginStatus {
  bool loggedIn = false;
  std::string userId;
  std::optional<std::string> email;
  std::optional<std::string> avatarName;
  std::optional<std::string> picturePath;
  std::optional<std::string> deathSoundPath;
  std::int32_t gamesPlayed = 0;
  std::int32_t gamesWon = 0;
  std::int32_t gamesAbandoned = 0;
};

// Nullopt for a reply that is neither "Not logged in" nor eight lines with a numeric identifier
// and three numeric counters.
std::optional<LoginStatus> ParseLoginStatus(std::string_view reply);

// The form's "defaultLanguage": the system language's English name cut to three letters and
// upper-cased ("English" gives "ENG").
std::string LanguageCode(std::string_view systemLanguage);

// What the player reads of a failed request: a refusal's reason (a 4xx reply's body), else the
// transport's error.
std::string FailureMessage(const services::HttpResponse& response);

}  // namespace ww::accounts
