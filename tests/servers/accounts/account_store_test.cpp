// The account store on SQLite and on PostgreSQL: the same cases against both.
#include "servers/content/accounts/account_store.h"

#include <gtest/gtest.h>

#include <thread>

#include "servers/content/accounts/postgres_connection.h"
#include "servers/content/accounts/schema.h"
#include "servers/content/accounts/sqlite_connection.h"
#include "store_fixture.h"

namespace ww::content::accounts {
namespace {

// Checks AccountStore's registration, device bindings, unique names and addresses, counters,
// failure log and schema upgrades. Each TEST_P body runs once per database, on a fresh store that
// the fixture opens before it, so account numbers start at 1. Tests that need a second process, a
// restart or raw SQL call Connect() for another connection to the same database. The last test
// stands outside the fixture and checks that a failed open surfaces as StoreFailure.
TEST_P(StoreTest, RegistrationNumbersFromOneBindsTheDeviceAndRefusesATakenNameWhateverItsCase) {
  EXPECT_EQ(store().Register("Árpád", "HUN", "device-a"), 1);
  EXPECT_EQ(store().Register("Ann", "ENG", "device-b"), 2);
  // Árpád and ÁRPÁD match only if letters beyond ASCII are folded too, which SQLite's built-in
  // NOCASE does not do. The refused registration must also leave device-c unbound, as checked
  // below.
  EXPECT_EQ(store().Register("ÁRPÁD", "ENG", "device-c"), std::nullopt);
  EXPECT_EQ(store().AccountOfDevice("device-a"), 1);
  EXPECT_EQ(store().AccountOfDevice("device-c"), std::nullopt);
  const auto account = store().ById(1);
  ASSERT_TRUE(account);
  EXPECT_EQ(account->nickname, "Árpád");
  EXPECT_EQ(account->defaultLanguage, "HUN");
  EXPECT_FALSE(account->email || account->passwordHash || account->hasPicture || account->hasDeathSound);
  EXPECT_EQ(account->gamesPlayed + account->gamesWon + account->gamesAbandoned, 0);
}

TEST_P(StoreTest, ADeviceMovesBetweenAccountsAndIsReleasedOnlyByItsOwn) {
  const auto ann = *store().Register("Ann", "ENG", "phone");
  const auto bob = *store().Register("Bob", "ENG", "tablet");
  // A device belongs to one account at a time, so this takes the phone from Ann. Her release
  // afterwards must do nothing, or a late logout would cut off Bob.
  store().BindDevice(bob, "phone");
  EXPECT_EQ(store().AccountOfDevice("phone"), bob);
  store().ReleaseDevice(ann, "phone");
  EXPECT_EQ(store().AccountOfDevice("phone"), bob);
  store().ReleaseDevice(bob, "phone");
  EXPECT_EQ(store().AccountOfDevice("phone"), std::nullopt);
  EXPECT_EQ(store().AccountOfDevice("tablet"), bob);
}

TEST_P(StoreTest, AddressesAndNicknamesAreUniqueIgnoringCaseAndTheOwnOnesSave) {
  const auto ann = *store().Register("Ann", "ENG", "a");
  const auto bob = *store().Register("Bob", "ENG", "b");
  struct Case {
    const char* what;
    Change change;
    Change expected;
  };
  // The store calls run while this table is built, from top to bottom, and the loop only compares
  // the results. Order matters: Ann's address must be stored by the first row before Bob's attempt
  // can find it taken.
  const Case cases[] = {
      {"address and password", store().SetEmailAndPassword(ann, "Ann@Example.com", "$argon2id$hash"),
       Change::Done},
      {"the address of another", store().SetEmail(bob, "ann@example.COM"), Change::Taken},
      {"the own address again", store().SetEmail(ann, "ANN@example.com"), Change::Done},
      {"the nickname of another", store().SetNickname(bob, "ANN"), Change::Taken},
      {"the own nickname in capitals", store().SetNickname(ann, "ANN"), Change::Done},
      {"no such account", store().SetPasswordHash(99, "x"), Change::NoSuchAccount},
  };
  for (const Case& c : cases) EXPECT_EQ(c.change, c.expected) << c.what;
  const auto found = store().ByEmail("ann@EXAMPLE.com");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, ann);
  EXPECT_EQ(found->email, "ANN@example.com");
  EXPECT_EQ(found->passwordHash, "$argon2id$hash");
  EXPECT_EQ(found->nickname, "ANN");
}

TEST_P(StoreTest, TextsReachTheDatabaseAsValuesNeverAsStatements) {
  // Pasted into the SQL text, the quote would end the literal and the DROP would run. Reading the
  // name back unchanged shows that the table survived and nothing was stripped.
  const std::string nickname = "x'); DROP TABLE accounts; --";
  const auto id = store().Register(nickname, "ENG", "d'\"evice");
  ASSERT_TRUE(id);
  EXPECT_EQ(store().ById(*id)->nickname, nickname);
  EXPECT_EQ(store().AccountOfDevice("d'\"evice"), id);
}

TEST_P(StoreTest, MediaFlagsAndCountersChangeOnlyTheirOwnColumn) {
  const auto id = *store().Register("Ann", "ENG", "a");
  EXPECT_EQ(store().SetMedia(id, Media::DeathSound, true), Change::Done);
  EXPECT_EQ(store().Increment(id, Counter::GamesPlayed), 1);
  EXPECT_EQ(store().Increment(id, Counter::GamesPlayed), 2);
  EXPECT_EQ(store().Increment(id, Counter::GamesAbandoned), 1);
  EXPECT_EQ(store().Increment(99, Counter::GamesWon), std::nullopt);
  const auto account = *store().ById(id);
  EXPECT_FALSE(account.hasPicture);
  EXPECT_TRUE(account.hasDeathSound);
  EXPECT_EQ(account.gamesPlayed, 2);
  EXPECT_EQ(account.gamesWon, 0);
  EXPECT_EQ(account.gamesAbandoned, 1);
}

// Two server processes, each with its own connection, add at the same moment: none is lost.
TEST_P(StoreTest, TwoConnectionsAddingAtOnceLoseNothing) {
  const auto id = *store().Register("Ann", "ENG", "a");
  constexpr int kEach = 40;
  std::vector<std::thread> servers;
  for (int s = 0; s < 2; ++s) {
    // Each thread opens its own connection, as a separate server would. If an increment read the
    // value and wrote it back in two steps, both threads could read 5 and both write 6; the total
    // must be 2 * 40 = 80.
    servers.emplace_back([&] {
      AccountStore other(Connect());
      for (int i = 0; i < kEach; ++i) other.Increment(id, Counter::GamesWon);
    });
  }
  // Joining comes before the count is read and before the locals that the threads capture by
  // reference go away.
  for (auto& server : servers) server.join();
  EXPECT_EQ(store().ById(id)->gamesWon, 2 * kEach);
}

TEST_P(StoreTest, FailedAttemptsCountWithinTheirWindowPerKey) {
  // The last argument is the start of the window, and failures older than it are not kept. Of 100,
  // 200 and 300 with a start of 150 two remain, even when asked for since 0.
  for (const std::int64_t at : {100, 200, 300}) store().RecordFailure("address:10.0.0.1", at, 150);
  store().RecordFailure("account:1", 300, 150);
  EXPECT_EQ(store().FailuresSince("address:10.0.0.1", 150), 2);
  EXPECT_EQ(store().FailuresSince("address:10.0.0.1", 0), 2);  // the one at 100 left the window
  EXPECT_EQ(store().FailuresSince("account:1", 150), 1);
  EXPECT_EQ(store().FailuresSince("address:10.0.0.2", 0), 0);
}

TEST_P(StoreTest, ReopeningKeepsTheAccountsAndANewerSchemaStopsTheStart) {
  const auto id = *store().Register("Ann", "ENG", "a");
  // Closes the first connection, so what the next store returns can only come from the database.
  store_.reset();
  AccountStore again(Connect());
  EXPECT_EQ(again.schemaVersion(), SchemaMigrations().back().version);
  EXPECT_EQ(again.ById(id)->nickname, "Ann");
  // Poses as a later program that has already upgraded the database. Opening must then fail with
  // the version in the message, which is why the exception is caught and read.
  Connect()->Query("INSERT INTO schema_version (version) VALUES ($1)", {std::int64_t{99}});
  try {
    AccountStore newer(Connect());
    FAIL() << "a newer schema was taken";
  } catch (const StoreFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find("version 99"), std::string::npos) << failure.what();
  }
}

TEST_P(StoreTest, AnOlderSchemaIsBroughtUpToDateAndKeepsItsRows) {
  auto connection = Connect();
  const Migration next{SchemaMigrations().back().version + 1, "CREATE TABLE extra (n INTEGER)",
                       "CREATE TABLE extra (n INTEGER)"};
  std::vector<Migration> migrations(SchemaMigrations().begin(), SchemaMigrations().end());
  // Written before the extra migration runs, so the last check shows that an upgrade keeps
  // existing rows.
  const auto id = *store().Register("Ann", "ENG", "a");
  migrations.push_back(next);
  EXPECT_EQ(Migrate(*connection, migrations), next.version);
  // The second run must skip what is already applied: CREATE TABLE without IF NOT EXISTS would
  // fail on a table that exists.
  EXPECT_EQ(Migrate(*connection, migrations), next.version);
  EXPECT_TRUE(connection->Query("SELECT n FROM extra", {}).empty());
  EXPECT_EQ(connection->Query("SELECT nickname FROM accounts WHERE id = $1", {id}).at(0).Text(0), "Ann");
}

TEST_P(StoreTest, AnswersHealthyWhileTheDatabaseIsThere) { EXPECT_TRUE(store().Healthy()); }

INSTANTIATE_TEST_SUITE_P(Databases, StoreTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         BackendName);

}  // namespace
}  // namespace ww::content::accounts

namespace ww::content::accounts {
namespace {

// Under the sanitizers this also shows that a failed open lets its handle go.
TEST(Connections, ADatabaseThatCannotBeOpenedIsAStoreFailure) {
  testing::TempFolder folder;
  // A directory in the place of the database file makes SQLite's open fail whatever the user's
  // rights.
  std::filesystem::create_directories(folder.path() / "accounts.sqlite");
  EXPECT_THROW(SqliteConnection(folder.path() / "accounts.sqlite"), StoreFailure);
  EXPECT_THROW(PostgresConnection("host=127.0.0.1 port=1 connect_timeout=2"), StoreFailure);
}

}  // namespace
}  // namespace ww::content::accounts
