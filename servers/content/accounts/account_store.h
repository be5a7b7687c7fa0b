// The accounts: nicknames, e-mail addresses and password hashes, the devices bound to them, their
// picture and sound flags and game counters, and the failed attempts that the limits count. The
// same statements run on SQLite and PostgreSQL; every value reaches the database as a parameter.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "servers/content/accounts/sql_connection.h"

namespace ww::content::accounts {

struct Account {
  std::int64_t id = 0;
  std::string nickname;
  std::optional<std::string> email;
  std::optional<std::string> passwordHash;
  std::string defaultLanguage;
  bool hasPicture = false;
  bool hasDeathSound = false;
  std::int64_t gamesPlayed = 0;
  std::int64_t gamesWon = 0;
  std::int64_t gamesAbandoned = 0;
};

enum class Counter { GamesPlayed, GamesWon, GamesAbandoned };
enum class Media { Picture, DeathSound };

// What a change that may meet another account's value came to.
enum class Change { Done, Taken, NoSuchAccount };

// The key that nicknames and e-mail addresses are unique by: case-folded and composed, so "ÁRPÁD"
// and "árpád" are one name. Text that is not valid UTF-8 is its own key.
std::string FoldCase(const std::string& text);

// Every call may throw StoreFailure when the database fails. Calls are serialised on the one
// connection, so a store may be shared by the server's workers.
class AccountStore {
 public:
  // Takes the connection and brings its schema up to date (StoreFailure when it is newer).
  explicit AccountStore(std::unique_ptr<SqlConnection> connection);

  int schemaVersion() const { return schemaVersion_; }

  // A new account with the device bound to it, or nullopt when the nickname is taken.
  std::optional<std::int64_t> Register(const std::string& nickname, const std::string& defaultLanguage,
                                       const std::string& deviceHash);
  std::optional<Account> ById(std::int64_t id);
  std::optional<Account> ByEmail(const std::string& email);
  std::optional<std::int64_t> AccountOfDevice(const std::string& deviceHash);

  // A device is bound to at most one account; binding it again moves it.
  void BindDevice(std::int64_t id, const std::string& deviceHash);
  // Releases the device only from the account named.
  void ReleaseDevice(std::int64_t id, const std::string& deviceHash);

  Change SetEmail(std::int64_t id, const std::string& email);
  Change SetEmailAndPassword(std::int64_t id, const std::string& email, const std::string& passwordHash);
  Change SetPasswordHash(std::int64_t id, const std::string& passwordHash);
  Change SetNickname(std::int64_t id, const std::string& nickname);
  Change SetMedia(std::int64_t id, Media media, bool present);

  // Adds one in a single statement, so two devices at once both count; the new total.
  std::optional<std::int64_t> Increment(std::int64_t id, Counter counter);

  // Failed attempts under a key (an address, an account), at Unix time `now`; older ones than
  // the window are dropped as new ones come.
  void RecordFailure(const std::string& key, std::int64_t now, std::int64_t windowSeconds);
  std::int64_t FailuresSince(const std::string& key, std::int64_t since);

  // A trivial query answers: the database is there.
  bool Healthy();

 private:
  std::optional<Account> OneAccount(const char* where, const SqlValue& value);
  Change UpdateAccount(const char* sql, std::initializer_list<SqlValue> parameters);

  std::mutex mutex_;
  std::unique_ptr<SqlConnection> connection_;
  int schemaVersion_ = 0;
};

}  // namespace ww::content::accounts
