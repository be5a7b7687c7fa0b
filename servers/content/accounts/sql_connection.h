// One connection to the accounts database, seen the same way whichever database is behind it:
// statements with numbered parameters ($1, $2, …), always prepared, values as text, integer or null.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ww::content::accounts {

// A parameter or a column: null, a 64-bit integer or a text.
using SqlValue = std::variant<std::monostate, std::int64_t, std::string>;

struct SqlRow {
  std::vector<std::optional<std::string>> columns;  // as text; nullopt for null

  const std::string& Text(std::size_t column) const;
  std::int64_t Integer(std::size_t column) const;
  bool IsNull(std::size_t column) const { return !columns.at(column); }
};

// The database could not do what was asked (gone, full, broken): the request fails with 503.
struct StoreFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A unique key already holds the value (a nickname, an e-mail address).
struct UniqueViolation : StoreFailure {
  using StoreFailure::StoreFailure;
};

enum class SqlDialect { SQLite, PostgreSQL };

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;

  virtual SqlDialect dialect() const = 0;
  // Runs one statement, prepared once per text and kept, and returns its rows.
  virtual std::vector<SqlRow> Query(std::string_view sql, std::span<const SqlValue> parameters) = 0;
  // Runs statements without parameters one after the other (the schema's migrations).
  virtual void ExecuteScript(std::string_view sql) = 0;

  std::vector<SqlRow> Query(std::string_view sql, std::initializer_list<SqlValue> parameters) {
    return Query(sql, std::span<const SqlValue>(parameters.begin(), parameters.size()));
  }
};

// Begins a transaction and rolls it back unless Commit() was called.
class SqlTransaction {
 public:
  explicit SqlTransaction(SqlConnection& connection);
  ~SqlTransaction();
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;

  void Commit();

 private:
  SqlConnection& connection_;
  bool done_ = false;
};

}  // namespace ww::content::accounts
