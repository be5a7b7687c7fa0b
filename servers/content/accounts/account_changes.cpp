// The scripts that change a bound account: e-mail and password, the avatar name.
#include "servers/content/accounts/account_scripts.h"
#include "servers/content/accounts/script_fields.h"

namespace ww::content::accounts {

// Changes the e-mail, password and nickname of an account whose device is already bound to it.
// Each script first calls RefuseUnbound, which fills in the id the store calls then use, and then
// checks its fields, so a malformed request is answered before anything is written. The two
// scripts that ask for a current password also share the attempt limit: RefuseOverLimit runs
// before the password is compared, and CountFailure after a mismatch.
ScriptReply AccountScripts::EmailConnect(const ScriptRequest& request) {
  std::int64_t id = 0;
  if (auto refused = RefuseUnbound(request, id)) return *refused;
  if (auto missing = MissingField(request, {"email", "password"})) return *missing;
  if (!EmailAddressValid(Field(request, "email"))) return Refuse(400, "Entered email address is invalid");
  if (auto problem = PasswordProblem(Field(request, "password"))) return Refuse(400, *problem);
  const auto hash = HashPassword(Field(request, "password"));
  if (!hash) return Refuse(503, "cannot hash the password");
  const Change change = store_.SetEmailAndPassword(id, Field(request, "email"), *hash);
  return Reply(change == Change::Taken ? "Email already in use" : "Email and password added");
}

ScriptReply AccountScripts::ChangeEmail(const ScriptRequest& request) {
  std::int64_t id = 0;
  if (auto refused = RefuseUnbound(request, id)) return *refused;
  if (auto missing = MissingField(request, {"email", "password"})) return *missing;
  if (!EmailAddressValid(Field(request, "email"))) return Refuse(400, "Entered email address is invalid");
  // Comes after the field checks and before the password is compared, so a malformed address uses
  // up no attempt and an exhausted limit skips the comparison.
  if (auto refused = RefuseOverLimit(request, id)) return *refused;
  const auto account = store_.ById(id);
  // An account without a password hash is answered like a wrong password; the order of the tests
  // keeps both optionals from being dereferenced while empty.
  if (!account || !account->passwordHash ||
      !PasswordMatches(*account->passwordHash, Field(request, "password"))) {
    CountFailure(request, id);
    return Reply("Incorrect password");
  }
  return Reply(store_.SetEmail(id, Field(request, "email")) == Change::Taken ? "Email already in use"
                                                                             : "Email updated");
}

ScriptReply AccountScripts::ChangePassword(const ScriptRequest& request) {
  std::int64_t id = 0;
  if (auto refused = RefuseUnbound(request, id)) return *refused;
  if (auto missing = MissingField(request, {"oldPassword", "newPassword"})) return *missing;
  if (auto problem = PasswordProblem(Field(request, "newPassword"))) return Refuse(400, *problem);
  if (auto refused = RefuseOverLimit(request, id)) return *refused;
  const auto account = store_.ById(id);
  if (!account || !account->passwordHash ||
      !PasswordMatches(*account->passwordHash, Field(request, "oldPassword"))) {
    CountFailure(request, id);
    return Reply("Incorrect old password");
  }
  // Hashed only once the old password has matched; a failed hash returns here with the stored one
  // untouched.
  const auto hash = HashPassword(Field(request, "newPassword"));
  if (!hash) return Refuse(503, "cannot hash the password");
  store_.SetPasswordHash(id, *hash);
  return Reply("Password changed");
}

ScriptReply AccountScripts::SaveAvatar(const ScriptRequest& request) {
  std::int64_t id = 0;
  if (auto refused = RefuseUnbound(request, id)) return *refused;
  if (auto missing = MissingField(request, {"nickname"})) return *missing;
  if (auto problem = NicknameProblem(Field(request, "nickname"))) return Refuse(400, *problem);
  // Uniqueness goes by the folded key, so an account may change "Anna" to "ANNA": the key stays
  // its own.
  if (store_.SetNickname(id, Field(request, "nickname")) == Change::Taken)
    return Refuse(409, "Username already exists");
  return Reply("Avatar saved");
}

}  // namespace ww::content::accounts
