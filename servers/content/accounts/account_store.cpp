// The account statements, shared by both databases.
#include "servers/content/accounts/account_store.h"

#include <utf8proc.h>

#include <cstdlib>

#include "servers/content/accounts/schema.h"

namespace ww::content::accounts {
namespace {

// Keeps accounts, device bindings and failed attempts in a SQL database through one connection.
// Public calls take the mutex, directly or inside UpdateAccount, run parameterised statements and
// turn the rows into plain values. Reads of a whole account go through OneAccount, which appends a
// condition to this column list and hands the row to FromRow. Changes to account fields go through
// UpdateAccount, which reads the outcome from the returned row or from a unique violation.
// Nicknames and e-mail addresses are stored beside a FoldCase key, and both writing and lookup
// must use that same folding.
constexpr const char* kAccountColumns =
    "SELECT id, nickname, email, password_hash, default_language, has_picture, has_death_sound, "
    "games_played, "
    "games_won, games_abandoned FROM accounts WHERE ";

// Reads columns by position, so the indexes must follow the order in kAccountColumns. A null
// e-mail or password hash stays an empty optional, distinct from an empty string.
Account FromRow(const SqlRow& row) {
  Account account;
  account.id = row.Integer(0);
  account.nickname = row.Text(1);
  if (!row.IsNull(2)) account.email = row.Text(2);
  if (!row.IsNull(3)) account.passwordHash = row.Text(3);
  account.defaultLanguage = row.Text(4);
  account.hasPicture = row.Integer(5) != 0;
  account.hasDeathSound = row.Integer(6) != 0;
  account.gamesPlayed = row.Integer(7);
  account.gamesWon = row.Integer(8);
  account.gamesAbandoned = row.Integer(9);
  return account;
}

// Each counter has its own complete statement because a column name cannot be passed as a
// parameter.
const char* IncrementStatement(Counter counter) {
  switch (counter) {
    case Counter::GamesPlayed:
      return "UPDATE accounts SET games_played = games_played + 1 WHERE id = $1 RETURNING games_played";
    case Counter::GamesWon:
      return "UPDATE accounts SET games_won = games_won + 1 WHERE id = $1 RETURNING games_won";
    case Counter::GamesAbandoned:
      return "UPDATE accounts SET games_abandoned = games_abandoned + 1 WHERE id = $1 RETURNING "
             "games_abandoned";
  }
  // Reached only by a value outside the enumeration; the switch has no default, so a compiler can
  // warn when a new counter lacks a case.
  return "";
}

}  // namespace

std::string FoldCase(const std::string& text) {
  utf8proc_uint8_t* folded = nullptr;
  // Composing makes an accented letter typed as one code point and the same letter typed as base
  // plus combining mark give one key.
  const auto options = static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_COMPOSE | UTF8PROC_STABLE);
  const auto length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                   static_cast<utf8proc_ssize_t>(text.size()), &folded, options);
  // A negative length is an error code, so there is no folded text to copy or free.
  if (length < 0) return text;
  std::string key(reinterpret_cast<const char*>(folded), static_cast<std::size_t>(length));
  // utf8proc_map allocates the result with malloc and leaves freeing it to the caller.
  std::free(folded);
  return key;
}

AccountStore::AccountStore(std::unique_ptr<SqlConnection> connection) : connection_(std::move(connection)) {
  // Runs before any other call can use the connection, so the statements below can rely on the
  // current schema.
  schemaVersion_ = Migrate(*connection_, SchemaMigrations());
}

std::optional<std::int64_t> AccountStore::Register(const std::string& nickname,
                                                   const std::string& defaultLanguage,
                                                   const std::string& deviceHash) {
  // Taken before the transaction is opened and, being declared first, released after it is
  // destroyed, so no other thread's statement can slip into the transaction.
  std::lock_guard lock(mutex_);
  SqlTransaction transaction(*connection_);
  std::int64_t id = 0;
  try {
    id = connection_
             ->Query(
                 "INSERT INTO accounts (nickname, nickname_key, default_language) VALUES ($1, $2, $3) "
                 "RETURNING id",
                 {nickname, FoldCase(nickname), defaultLanguage})
             .at(0)
             .Integer(0);
  } catch (const UniqueViolation&) {
    // Leaves before the binding is written, so a taken nickname does not move the device from its
    // present account.
    return std::nullopt;
  }
  // The device hash is the conflict key: a device already bound is pointed at the new account
  // instead of failing the insert.
  connection_->Query(
      "INSERT INTO device_bindings (device_hash, account_id) VALUES ($1, $2) "
      "ON CONFLICT (device_hash) DO UPDATE SET account_id = excluded.account_id",
      {deviceHash, id});
  transaction.Commit();
  return id;
}

std::optional<Account> AccountStore::ById(std::int64_t id) {
  std::lock_guard lock(mutex_);
  return OneAccount("id = $1", id);
}

std::optional<Account> AccountStore::ByEmail(const std::string& email) {
  std::lock_guard lock(mutex_);
  return OneAccount("email_key = $1", FoldCase(email));
}

std::optional<std::int64_t> AccountStore::AccountOfDevice(const std::string& deviceHash) {
  std::lock_guard lock(mutex_);
  const auto rows =
      connection_->Query("SELECT account_id FROM device_bindings WHERE device_hash = $1", {deviceHash});
  if (rows.empty()) return std::nullopt;
  return rows[0].Integer(0);
}

void AccountStore::BindDevice(std::int64_t id, const std::string& deviceHash) {
  std::lock_guard lock(mutex_);
  connection_->Query(
      "INSERT INTO device_bindings (device_hash, account_id) VALUES ($1, $2) "
      "ON CONFLICT (device_hash) DO UPDATE SET account_id = excluded.account_id",
      {deviceHash, id});
}

void AccountStore::ReleaseDevice(std::int64_t id, const std::string& deviceHash) {
  std::lock_guard lock(mutex_);
  // Matching on the account too means a device that has since moved to another account keeps its
  // new binding.
  connection_->Query("DELETE FROM device_bindings WHERE device_hash = $1 AND account_id = $2",
                     {deviceHash, id});
}

Change AccountStore::SetEmail(std::int64_t id, const std::string& email) {
  // UpdateAccount takes the lock itself, so this and the other setters must not hold it:
  // std::mutex is not recursive. RETURNING id supplies the row that shows an account was matched.
  return UpdateAccount("UPDATE accounts SET email = $2, email_key = $3 WHERE id = $1 RETURNING id",
                       {id, email, FoldCase(email)});
}

Change AccountStore::SetEmailAndPassword(std::int64_t id, const std::string& email,
                                         const std::string& passwordHash) {
  return UpdateAccount(
      "UPDATE accounts SET email = $2, email_key = $3, password_hash = $4 WHERE id = $1 RETURNING id",
      {id, email, FoldCase(email), passwordHash});
}

Change AccountStore::SetPasswordHash(std::int64_t id, const std::string& passwordHash) {
  return UpdateAccount("UPDATE accounts SET password_hash = $2 WHERE id = $1 RETURNING id",
                       {id, passwordHash});
}

Change AccountStore::SetNickname(std::int64_t id, const std::string& nickname) {
  return UpdateAccount("UPDATE accounts SET nickname = $2, nickname_key = $3 WHERE id = $1 RETURNING id",
                       {id, nickname, FoldCase(nickname)});
}

Change AccountStore::SetMedia(std::int64_t id, Media media, bool present) {
  const char* sql = media == Media::Picture
                        ? "UPDATE accounts SET has_picture = $2 WHERE id = $1 RETURNING id"
                        : "UPDATE accounts SET has_death_sound = $2 WHERE id = $1 RETURNING id";
  // The flag is stored as the integer 1 or 0, which FromRow reads back as nonzero or zero.
  return UpdateAccount(sql, {id, std::int64_t{present ? 1 : 0}});
}

std::optional<std::int64_t> AccountStore::Increment(std::int64_t id, Counter counter) {
  std::lock_guard lock(mutex_);
  const auto rows = connection_->Query(IncrementStatement(counter), {id});
  // No row comes back when the id matches no account, and nothing has been counted then.
  if (rows.empty()) return std::nullopt;
  return rows[0].Integer(0);
}

void AccountStore::RecordFailure(const std::string& key, std::int64_t now, std::int64_t windowSeconds) {
  std::lock_guard lock(mutex_);
  SqlTransaction transaction(*connection_);
  // Prunes this key only. Old rows under other keys stay until those keys fail again, which does
  // not distort the limits because FailuresSince filters by time as well. The boundary agrees with
  // that query: a row exactly windowSeconds old is deleted here and not counted there.
  connection_->Query("DELETE FROM failed_attempts WHERE attempt_key = $1 AND at <= $2",
                     {key, now - windowSeconds});
  connection_->Query("INSERT INTO failed_attempts (attempt_key, at) VALUES ($1, $2)", {key, now});
  transaction.Commit();
}

std::int64_t AccountStore::FailuresSince(const std::string& key, std::int64_t since) {
  std::lock_guard lock(mutex_);
  return connection_
      ->Query("SELECT count(*) FROM failed_attempts WHERE attempt_key = $1 AND at > $2", {key, since})
      .at(0)
      .Integer(0);
}

bool AccountStore::Healthy() {
  std::lock_guard lock(mutex_);
  try {
    return connection_->Query("SELECT 1", {}).size() == 1;
  } catch (const StoreFailure&) {
    // A database failure becomes the answer false here instead of an exception.
    return false;
  }
}

// Expects the caller to hold the mutex. The condition is joined into the SQL text, so it must be a
// fixed string with $1 for the value.
std::optional<Account> AccountStore::OneAccount(const char* where, const SqlValue& value) {
  const auto rows = connection_->Query(std::string(kAccountColumns) + where, {value});
  if (rows.empty()) return std::nullopt;
  return FromRow(rows[0]);
}

Change AccountStore::UpdateAccount(const char* sql, std::initializer_list<SqlValue> parameters) {
  std::lock_guard lock(mutex_);
  try {
    // An empty result means the WHERE clause matched no account. Only a unique violation is
    // translated; other database failures pass on to the caller.
    return connection_->Query(sql, parameters).empty() ? Change::NoSuchAccount : Change::Done;
  } catch (const UniqueViolation&) {
    return Change::Taken;
  }
}

}  // namespace ww::content::accounts
