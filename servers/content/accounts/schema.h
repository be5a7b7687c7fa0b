// The accounts database's schema as numbered migrations, applied at start in one transaction.
#pragma once

#include <span>
#include <string>

#include "servers/content/accounts/sql_connection.h"

namespace ww::content::accounts {

// One step of the schema, written once per dialect where they differ.
struct Migration {
  int version;
  const char* sqlite;
  const char* postgresql;
};

// Every migration of this server, oldest first.
std::span<const Migration> SchemaMigrations();

// Brings the database up to the last of `migrations` and returns the version it ends at. A
// database at a newer version than the last known one is left alone: StoreFailure says so, and the
// server must not start on it.
int Migrate(SqlConnection& connection, std::span<const Migration> migrations);

}  // namespace ww::content::accounts
