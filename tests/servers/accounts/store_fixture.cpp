// Opens the store for the backend of a test: a SQLite file, or a fresh PostgreSQL database.
#include "store_fixture.h"

#include <unistd.h>

#include <fstream>

#include "servers/content/accounts/postgres_connection.h"
#include "servers/content/accounts/sqlite_connection.h"

namespace ww::content::accounts {
namespace {

// Supplies each StoreTest with a database of its own and opens connections to it. The cluster's
// connection string comes from the first line of a file; if that file is missing the string is
// empty, and the PostgreSQL tests are skipped.
std::string ClusterConnectionString() {
  std::ifstream file(std::filesystem::path(WW_POSTGRES_CLUSTER) / "conninfo");
  std::string line;
  std::getline(file, line);
  return line;
}

// A database name of letters and digits only, unique to this test process.
std::string DatabaseName() { return "store_test_" + std::to_string(::getpid()); }

}  // namespace

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

void PrintTo(Backend backend, std::ostream* out) {
  *out << (backend == Backend::SQLite ? "SQLite" : "PostgreSQL");
}

std::string FreshPostgresDatabase() {
  const std::string cluster = ClusterConnectionString();
  if (cluster.empty()) return {};
  PostgresConnection admin(cluster);
  // The name is the same for all tests of this process, so the database of an earlier test is
  // dropped first. PostgreSQL refuses to drop one that still has connections.
  admin.ExecuteScript("DROP DATABASE IF EXISTS " + DatabaseName());
  admin.ExecuteScript("CREATE DATABASE " + DatabaseName());
  // Everything from the last "dbname=" on is replaced, so that setting must come last: "port=5
  // dbname=x" becomes "port=5 dbname=store_test_" and the process number.
  return cluster.substr(0, cluster.rfind("dbname=")) + "dbname=" + DatabaseName();
}

void StoreTest::SetUp() {
  if (GetParam() == Backend::PostgreSQL) {
    connectionString = FreshPostgresDatabase();
    if (connectionString.empty())
      GTEST_SKIP() << "no PostgreSQL cluster was started (is PostgreSQL installed?)";
  }
  store_ = std::make_unique<AccountStore>(Connect());
}

std::unique_ptr<SqlConnection> StoreTest::Connect() {
  if (GetParam() == Backend::SQLite)
    return std::make_unique<SqliteConnection>(folder.path() / "accounts.sqlite");
  return std::make_unique<PostgresConnection>(connectionString);
}

}  // namespace ww::content::accounts
