// Dispatch of the account scripts, the device binding and attempt limits they share, and the
// scripts that bind and release devices: status, registration, log-in, log-out.
#include "servers/content/accounts/account_scripts.h"

#include "servers/content/accounts/script_fields.h"

namespace ww::content::accounts {

// Looks up a request's script name in a fixed table and calls the matching member function, which
// checks its fields, works through the store and returns a status and bare text. Scripts that act
// on a named account pass through RefuseUnbound first, while log-in finds its account by e-mail
// and guards the password with RefuseOverLimit and CountFailure. Devices reach the store only as
// hashes from devices_, so binding and lookup must use the same hasher. The store is held by
// reference and has to outlive this object.
AccountScripts::AccountScripts(AccountStore& store, DeviceHasher devices, std::filesystem::path avatarStore,
                               std::optional<server::Key> ticketKey, AccountLimits limits, Clock clock)
    : store_(store),
      devices_(std::move(devices)),
      avatarStore_(std::move(avatarStore)),
      ticketKey_(std::move(ticketKey)),
      limits_(limits),
      clock_(std::move(clock)) {}

const std::map<std::string, AccountScripts::Script, std::less<>>& AccountScripts::Scripts() {
  // The one list that both IsScript and Run consult, so a script without a row here is answered
  // 404. Names match exactly, in lower case.
  static const std::map<std::string, Script, std::less<>> scripts{
      {"checkloginstatus.php", &AccountScripts::CheckLoginStatus},
      {"playerregistration.php", &AccountScripts::Register},
      {"playerlogin.php", &AccountScripts::LogIn},
      {"logout.php", &AccountScripts::LogOut},
      {"emailconnect.php", &AccountScripts::EmailConnect},
      {"changeemail.php", &AccountScripts::ChangeEmail},
      {"changepassword.php", &AccountScripts::ChangePassword},
      {"saveavatar.php", &AccountScripts::SaveAvatar},
      {"saveavatarpicture.php", &AccountScripts::SavePicture},
      {"saveavatardeathsound.php", &AccountScripts::SaveDeathSound},
      {"gamesplayednumplus.php", &AccountScripts::GamesPlayed},
      {"gameswonnumplus.php", &AccountScripts::GamesWon},
      {"gamesabandonednumplus.php", &AccountScripts::GamesAbandoned},
      {"realtimeticket.php", &AccountScripts::RealtimeTicket},
  };
  return scripts;
}

bool AccountScripts::IsScript(const std::string& name) { return Scripts().contains(name); }

ScriptReply AccountScripts::Run(const ScriptRequest& request) {
  const auto it = Scripts().find(request.script);
  if (it == Scripts().end()) return Refuse(404, "no such script");
  // The table holds pointers to member functions, so the call has to be bound to this object.
  return (this->*(it->second))(request);
}

std::string AccountScripts::StorePath(const std::string& userId) {
  // Pads to ten digits so that short ids have the characters the folders are cut from: "1234"
  // becomes "0000001234" and lies in "users/2/3/4/0000001234". A longer id is kept whole, and its
  // third folder takes everything from the tenth digit on.
  const std::string padded = userId.size() >= 10 ? userId : std::string(10 - userId.size(), '0') + userId;
  return "users/" + padded.substr(7, 1) + "/" + padded.substr(8, 1) + "/" + padded.substr(9) + "/" + padded;
}

std::optional<ScriptReply> AccountScripts::RefuseUnbound(const ScriptRequest& request, std::int64_t& id) {
  if (auto missing = MissingField(request, {"user_id", "deviceID"})) return missing;
  const auto named = ParseUserId(Field(request, "user_id"));
  // Must precede the comparison below: an unparsed id and an unbound device would both be empty
  // optionals, and those compare equal.
  if (!named) return Refuse(400, "user_id must be 1 to 20 digits");
  if (store_.AccountOfDevice(devices_.Hash(Field(request, "deviceID"))) != named)
    return Refuse(403, "Not logged in");
  id = *named;
  return std::nullopt;
}

std::optional<ScriptReply> AccountScripts::RefuseOverLimit(const ScriptRequest& request,
                                                           std::optional<std::int64_t> id) {
  // Only failures later than this moment count. With the default window of 900 seconds and a clock
  // at 10000, one at 9100 has expired and one at 9101 still counts.
  const std::int64_t since = clock_() - limits_.windowSeconds;
  const bool address =
      store_.FailuresSince("address:" + request.clientAddress, since) >= limits_.failuresPerAddress;
  // Without an id only the address limit applies. By default the fifth recent failure on an
  // account makes the next attempt answer 429, from whatever address it comes.
  const bool account =
      id && store_.FailuresSince("account:" + std::to_string(*id), since) >= limits_.failuresPerAccount;
  if (address || account) return Refuse(429, "Too many failed attempts; try again later");
  return std::nullopt;
}

void AccountScripts::CountFailure(const ScriptRequest& request, std::optional<std::int64_t> id) {
  // One clock reading serves both records, so the address and account entries of one attempt
  // expire together. The key prefixes must match those in RefuseOverLimit.
  const std::int64_t now = clock_();
  store_.RecordFailure("address:" + request.clientAddress, now, limits_.windowSeconds);
  if (id) store_.RecordFailure("account:" + std::to_string(*id), now, limits_.windowSeconds);
}

ScriptReply AccountScripts::CheckLoginStatus(const ScriptRequest& request) {
  if (auto missing = MissingField(request, {"deviceID"})) return *missing;
  const auto id = store_.AccountOfDevice(devices_.Hash(Field(request, "deviceID")));
  // A binding whose account cannot be found reads the same as no binding.
  const auto account = id ? store_.ById(*id) : std::nullopt;
  if (!account) return Reply("Not logged in");
  const std::string path = StorePath(std::to_string(account->id));
  // Always eight lines in a fixed order, with a phrase standing in for each absent value, so a
  // reader can go by line position.
  return Reply(std::to_string(account->id) + "\n" + account->email.value_or("No email added") + "\n" +
               (account->nickname.empty() ? "No avatar name added" : account->nickname) + "\n" +
               (account->hasPicture ? path + ".jpg" : "No avatar picture added") + "\n" +
               (account->hasDeathSound ? path + ".wav" : "No avatar death sound added") + "\n" +
               std::to_string(account->gamesPlayed) + "\n" + std::to_string(account->gamesWon) + "\n" +
               std::to_string(account->gamesAbandoned));
}

ScriptReply AccountScripts::Register(const ScriptRequest& request) {
  if (auto missing = MissingField(request, {"nickname", "defaultLanguage", "deviceID"})) return *missing;
  if (auto problem = NicknameProblem(Field(request, "nickname"))) return Refuse(400, *problem);
  // The store creates the account and binds the device in one step, so a new player needs no
  // separate log-in; the reply body is the new id.
  const auto id = store_.Register(Field(request, "nickname"), Field(request, "defaultLanguage"),
                                  devices_.Hash(Field(request, "deviceID")));
  return Reply(id ? std::to_string(*id) : "Username already exists");
}

ScriptReply AccountScripts::LogIn(const ScriptRequest& request) {
  if (auto missing = MissingField(request, {"email", "password", "deviceID"})) return *missing;
  // The account is looked up before the limit is checked because its id is needed to count the
  // failures held against it.
  const auto account = store_.ByEmail(Field(request, "email"));
  const auto id = account ? std::optional(account->id) : std::nullopt;
  if (auto refused = RefuseOverLimit(request, id)) return *refused;
  if (!account || !account->passwordHash) {
    // With no hash to compare, the failure is counted against the address alone.
    CountFailure(request, std::nullopt);
    return Reply("Player not found");
  }
  if (!PasswordMatches(*account->passwordHash, Field(request, "password"))) {
    CountFailure(request, id);
    return Reply("Incorrect password");
  }
  // Reached only after the password matched. A device bound to another account moves to this one.
  store_.BindDevice(account->id, devices_.Hash(Field(request, "deviceID")));
  return Reply("Logged in");
}

ScriptReply AccountScripts::LogOut(const ScriptRequest& request) {
  std::int64_t id = 0;
  if (auto refused = RefuseUnbound(request, id)) return *refused;
  store_.ReleaseDevice(id, devices_.Hash(Field(request, "deviceID")));
  return Reply("Logged out");
}

}  // namespace ww::content::accounts
