// SQLite through its C interface: statements prepared once and reset after each use.
#include "servers/content/accounts/sqlite_connection.h"

#include <sqlite3.h>

#include <charconv>

namespace ww::content::accounts {
namespace {

// Keeps one SQLite handle and a cache of prepared statements keyed by their text. Query takes a
// statement from Prepared, fills it through Bind, copies out its rows and resets it for the next
// use. Error codes from SQLite go to Fail, which turns them into StoreFailure or UniqueViolation.
// The handle is opened without SQLite's own mutex, so two threads must not use one connection at
// the same time.
constexpr int kBusyTimeoutMs = 5000;

// Which parameter of the statement text a "$N" name stands for.
std::size_t ParameterNumber(const char* name) {
  std::size_t number = 0;
  if (!name || name[0] != '$') return 0;
  const std::string_view digits(name + 1);
  // "$2" gives 2; "$x" leaves the number at 0, which Bind refuses because parameters count from 1.
  std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return number;
}

}  // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  try {
    if (const int code = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr); code != SQLITE_OK)
      Fail("cannot open " + file.string(), code);
    // Without extended codes a duplicate key would arrive as the general constraint error, and
    // Fail could not single it out as a UniqueViolation.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // SQLite keeps foreign key enforcement per connection, so it must be asked for at each open.
    ExecuteScript("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL");
  } catch (const StoreFailure&) {
    // A constructor that throws runs no destructor: the handle, open or half open, is closed here.
    sqlite3_close(db_);
    throw;
  }
}

SqliteConnection::~SqliteConnection() {
  // Statements go first: sqlite3_close refuses to close a handle that still has unfinalized ones.
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

std::vector<SqlRow> SqliteConnection::Query(std::string_view sql, std::span<const SqlValue> parameters) {
  sqlite3_stmt* statement = Prepared(sql);
  Bind(statement, parameters);
  std::vector<SqlRow> rows;
  int code = SQLITE_ROW;
  while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
    SqlRow& row = rows.emplace_back();
    const int count = sqlite3_column_count(statement);
    for (int column = 0; column < count; ++column) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      if (sqlite3_column_type(statement, column) == SQLITE_NULL || !text) {
        row.columns.emplace_back();
      } else {
        // SQLite's pointer lasts only until the next step, so the text is copied. Taking the
        // length from SQLite keeps any zero bytes inside it.
        row.columns.emplace_back(
            std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
      }
    }
  }
  // Reset before the code is looked at, so a failed statement also returns to the cache ready for
  // use; one left unfinished could keep its read lock.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (code != SQLITE_DONE) Fail("statement failed", code);
  return rows;
}

void SqliteConnection::ExecuteScript(std::string_view sql) {
  char* message = nullptr;
  const int code = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &message);
  const std::string text = message ? message : "";
  sqlite3_free(message);
  if (code != SQLITE_OK) Fail(text, code);
}

sqlite3_stmt* SqliteConnection::Prepared(std::string_view sql) {
  if (const auto it = statements_.find(sql); it != statements_.end()) return it->second;
  sqlite3_stmt* statement = nullptr;
  // The length is passed because a string_view need not end in a zero byte.
  const int code = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (code != SQLITE_OK) Fail("cannot prepare a statement", code);
  statements_.emplace(std::string(sql), statement);
  return statement;
}

void SqliteConnection::Bind(sqlite3_stmt* statement, std::span<const SqlValue> parameters) {
  const int count = sqlite3_bind_parameter_count(statement);
  for (int index = 1; index <= count; ++index) {
    // SQLite treats "$N" as a name and numbers parameters by first appearance. In "b = $2 AND a =
    // $1", index 1 is named "$2" and so takes parameters[1]. A repeated "$1" shares one index.
    const std::size_t number = ParameterNumber(sqlite3_bind_parameter_name(statement, index));
    if (number == 0 || number > parameters.size()) throw StoreFailure("a statement parameter has no value");
    const SqlValue& value = parameters[number - 1];
    int code = SQLITE_OK;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      code = sqlite3_bind_int64(statement, index, *integer);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text need not outlive the
      // call.
      code =
          sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    } else {
      code = sqlite3_bind_null(statement, index);
    }
    if (code != SQLITE_OK) Fail("cannot bind a parameter", code);
  }
}

void SqliteConnection::Fail(const std::string& what, int code) {
  // There is no handle when SQLite could not allocate one on opening; the message then comes from
  // the code alone.
  const std::string message =
      "SQLite: " + what + " (" + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code)) + ")";
  if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
    throw UniqueViolation(message);
  throw StoreFailure(message);
}

}  // namespace ww::content::accounts
