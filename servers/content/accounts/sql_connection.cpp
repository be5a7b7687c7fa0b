// Reading columns of a row, and transactions over any connection.
#include "servers/content/accounts/sql_connection.h"

#include <charconv>

namespace ww::content::accounts {

// Reads a row's columns as text or integers and wraps statements in a transaction. Integer goes
// through Text, so a null throws StoreFailure from both, while a column past the row's end throws
// std::out_of_range from at(). SqlTransaction begins in its constructor and rolls back in its
// destructor unless Commit succeeded.
const std::string& SqlRow::Text(std::size_t column) const {
  const auto& value = columns.at(column);
  if (!value) throw StoreFailure("column " + std::to_string(column) + " is null");
  return *value;
}

std::int64_t SqlRow::Integer(std::size_t column) const {
  const std::string& text = Text(column);
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be the number: "12a" fails instead of giving 12.
  if (error != std::errc() || end != text.data() + text.size())
    throw StoreFailure("column " + std::to_string(column) + " is not an integer: " + text);
  return number;
}

SqlTransaction::SqlTransaction(SqlConnection& connection) : connection_(connection) {
  // IMMEDIATE takes SQLite's write lock now, not at the first write, when another writer could
  // already have made this transaction's reads stale.
  connection_.ExecuteScript(connection_.dialect() == SqlDialect::SQLite ? "BEGIN IMMEDIATE" : "BEGIN");
}

SqlTransaction::~SqlTransaction() {
  if (done_) return;
  try {
    connection_.ExecuteScript("ROLLBACK");
  } catch (const StoreFailure&) {
    // The connection is gone; the database drops the transaction with it.
  }
}

void SqlTransaction::Commit() {
  connection_.ExecuteScript("COMMIT");
  done_ = true;
}

}  // namespace ww::content::accounts
