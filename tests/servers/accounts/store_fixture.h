// One suite for both databases: each test gets a fresh store on SQLite in a temporary folder, or
// on a database of its own in the throwaway PostgreSQL cluster that ctest starts for this program.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/services/temp_folder.h"
#include "servers/content/accounts/account_store.h"

namespace ww::content::accounts {

enum class Backend { SQLite, PostgreSQL };

// A fresh database of this test process in the throwaway cluster, as a connection string; empty
// when no cluster was started.
std::string FreshPostgresDatabase();

std::string BackendName(const ::testing::TestParamInfo<Backend>& info);
// So that test names read "…/SQLite", not a dump of the value's bytes.
void PrintTo(Backend backend, std::ostream* out);

class StoreTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override;

  // A new connection to this test's database, as a second process would open.
  std::unique_ptr<SqlConnection> Connect();
  AccountStore& store() { return *store_; }

  testing::TempFolder folder;
  std::string connectionString;  // PostgreSQL: this test's own database
  std::unique_ptr<AccountStore> store_;
};

}  // namespace ww::content::accounts
