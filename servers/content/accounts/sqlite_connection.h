// The accounts database in one SQLite file: write-ahead logging, so readers never wait for the
// writer, and a busy timeout, so several processes on one machine take turns.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "servers/content/accounts/sql_connection.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ww::content::accounts {

class SqliteConnection : public SqlConnection {
 public:
  // Opens (creating it if missing) the file; throws StoreFailure when it cannot.
  explicit SqliteConnection(const std::filesystem::path& file);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  SqlDialect dialect() const override { return SqlDialect::SQLite; }
  std::vector<SqlRow> Query(std::string_view sql, std::span<const SqlValue> parameters) override;
  void ExecuteScript(std::string_view sql) override;

 private:
  sqlite3_stmt* Prepared(std::string_view sql);
  void Bind(sqlite3_stmt* statement, std::span<const SqlValue> parameters);
  [[noreturn]] void Fail(const std::string& what, int code);

  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

}  // namespace ww::content::accounts
