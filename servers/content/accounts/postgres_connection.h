// The accounts database on a PostgreSQL server, which several content-server processes share.
#pragma once

#include <map>
#include <string>

#include "servers/content/accounts/sql_connection.h"

struct pg_conn;
struct pg_result;

namespace ww::content::accounts {

class PostgresConnection : public SqlConnection {
 public:
  // Connects with a libpq connection string; throws StoreFailure when it cannot.
  explicit PostgresConnection(const std::string& connectionString);
  ~PostgresConnection() override;
  PostgresConnection(const PostgresConnection&) = delete;
  PostgresConnection& operator=(const PostgresConnection&) = delete;

  SqlDialect dialect() const override { return SqlDialect::PostgreSQL; }
  std::vector<SqlRow> Query(std::string_view sql, std::span<const SqlValue> parameters) override;
  void ExecuteScript(std::string_view sql) override;

 private:
  const std::string& Prepared(std::string_view sql, int parameterCount);
  void ReconnectIfLost();
  std::vector<SqlRow> Rows(pg_result* result, const char* what);

  pg_conn* connection_ = nullptr;
  std::map<std::string, std::string, std::less<>> statementNames_;
};

}  // namespace ww::content::accounts
