// The account scripts on a SQLite store, called as the HTTP core calls them.
#include "servers/content/accounts/account_scripts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/codec/jpeg.h"
#include "platform/codec/wav.h"
#include "platform/services/temp_folder.h"
#include "servers/common/realtime_ticket.h"
#include "servers/content/accounts/sqlite_connection.h"

namespace ww::content::accounts {
namespace {

// Sends form posts to AccountScripts::Run and checks the status and text of each reply, with no
// HTTP server between. The fixture puts the scripts on an AccountStore over a SQLite file in a
// temporary folder and gives them a clock that reads the fixture's own time, so a test moves time
// by changing a number. RegisterAnn makes account 1 on the phone, and the tests then act as that
// device, as another device or as another client address. Within a test the calls build on each
// other: account numbers, device bindings, failed logins and changed passwords all carry over to
// the next request.
const std::string kPhone = "phone-0123456789abcdef";
const std::string kTablet = "tablet-fedcba9876543210";

class Scripts : public ::testing::Test {
 protected:
  // The clock lambda reads the member at each call, so a later change to it takes effect at once.
  // The ticket key filled with 5 is the one the ticket test checks against, and the two must stay
  // equal.
  Scripts()
      : store(std::make_unique<SqliteConnection>(folder.path() / "accounts.sqlite")),
        scripts(store, DeviceHasher(server::Key(32, 9)), folder.path() / "store", server::Key(32, 5), {},
                [this] { return now; }) {}

  ScriptReply Post(const std::string& script, std::map<std::string, std::string> fields,
                   std::map<std::string, UploadedFile> files = {}, std::string address = "10.0.0.1") {
    return scripts.Run({script, std::move(fields), std::move(files), std::move(address)});
  }
  // For replies that must come with status 200, which includes some refusals: a nickname taken at
  // registration or a wrong old password is told by the text alone. A different status fails the
  // test but still returns the body.
  std::string Body(const std::string& script, std::map<std::string, std::string> fields) {
    const auto reply = Post(script, std::move(fields));
    EXPECT_EQ(reply.status, 200) << script << ": " << reply.body;
    return reply.body;
  }
  // Ann, account 1, on the phone with an address and a password.
  void RegisterAnn() {
    ASSERT_EQ(Body("playerregistration.php",
                   {{"nickname", "Ann"}, {"defaultLanguage", "ENG"}, {"deviceID", kPhone}}),
              "1");
    // Works only after the registration above, which bound the phone to account 1; a device not
    // bound to the account would get 403.
    ASSERT_EQ(
        Body("emailconnect.php",
             {{"user_id", "1"}, {"email", "ann@example.com"}, {"password", "Secret1"}, {"deviceID", kPhone}}),
        "Email and password added");
  }
  // Leaves the status unchecked, because a blocked login answers with a status other than 200. A
  // successful login binds the given device to Ann's account.
  std::string LogIn(const std::string& password, const std::string& device = kTablet) {
    return Post("playerlogin.php",
                {{"email", "ann@example.com"}, {"password", password}, {"deviceID", device}})
        .body;
  }

  // Members are built in this order and destroyed in reverse: the folder must exist before the
  // database file is opened in it, and the store before the scripts that use it.
  testing::TempFolder folder;
  std::int64_t now = 1'000'000;
  AccountStore store;
  AccountScripts scripts;
};

TEST_F(Scripts, AnAccountIsRegisteredFoundAgainLoggedOutAndLoggedInElsewhere) {
  EXPECT_EQ(Body("checkloginstatus.php", {{"deviceID", kPhone}}), "Not logged in");
  RegisterAnn();
  // One value per line: account number, address, nickname, picture, death sound and three
  // counters, games played first. The two "No avatar" texts give way to file paths once something
  // is uploaded.
  EXPECT_EQ(Body("checkloginstatus.php", {{"deviceID", kPhone}}),
            "1\nann@example.com\nAnn\nNo avatar picture added\nNo avatar death sound added\n0\n0\n0");
  // ANN differs from the stored Ann only in case and comes from a device not yet bound, so the
  // name alone causes the refusal.
  EXPECT_EQ(Body("playerregistration.php",
                 {{"nickname", "ANN"}, {"defaultLanguage", "ENG"}, {"deviceID", kTablet}}),
            "Username already exists");
  EXPECT_EQ(Body("logout.php", {{"user_id", "1"}, {"deviceID", kPhone}}), "Logged out");
  EXPECT_EQ(Body("checkloginstatus.php", {{"deviceID", kPhone}}), "Not logged in");
  EXPECT_EQ(LogIn("Wrong1"), "Incorrect password");
  EXPECT_EQ(
      Post("playerlogin.php", {{"email", "bob@example.com"}, {"password", "Secret1"}, {"deviceID", kTablet}})
          .body,
      "Player not found");
  // The earlier miss with a wrong password stays below the limit of five, so the right one is
  // still accepted here.
  EXPECT_EQ(LogIn("Secret1"), "Logged in");
  EXPECT_TRUE(Body("checkloginstatus.php", {{"deviceID", kTablet}}).starts_with("1\nann@example.com\n"));
}

TEST_F(Scripts, BadFieldsAreRefusedWithAReason) {
  RegisterAnn();
  struct Case {
    const char* script;
    std::map<std::string, std::string> fields;
    int status;
  };
  // Where a row sends several fields, the others are good, so one fault explains the 400. In the
  // changepassword row, for example, the old password is right and only "abc" is too short. The
  // 21-digit user_id is all digits but does not fit in 64 bits.
  const Case cases[] = {
      {"playerregistration.php", {{"nickname", ""}, {"defaultLanguage", "ENG"}, {"deviceID", kTablet}}, 400},
      {"playerregistration.php",
       {{"nickname", "<script>"}, {"defaultLanguage", "ENG"}, {"deviceID", kTablet}},
       400},
      {"playerregistration.php", {{"nickname", "Bob"}, {"deviceID", kTablet}}, 400},
      {"playerregistration.php", {{"nickname", "Bob"}, {"defaultLanguage", "ENG"}, {"deviceID", ""}}, 400},
      {"checkloginstatus.php", {{"deviceID", ""}}, 400},
      {"emailconnect.php",
       {{"user_id", "1"}, {"email", "a@b.c"}, {"password", "Secret1"}, {"deviceID", kPhone}},
       400},
      {"emailconnect.php",
       {{"user_id", "1"}, {"email", "ann@ex.com"}, {"password", "secret"}, {"deviceID", kPhone}},
       400},
      {"logout.php", {{"user_id", "x1"}, {"deviceID", kPhone}}, 400},
      {"logout.php", {{"user_id", "123456789012345678901"}, {"deviceID", kPhone}}, 400},
      {"changepassword.php",
       {{"user_id", "1"}, {"oldPassword", "Secret1"}, {"newPassword", "abc"}, {"deviceID", kPhone}},
       400},
  };
  for (const Case& c : cases) EXPECT_EQ(Post(c.script, c.fields).status, c.status) << c.script;
}

// Every script that names an account works only for the device bound to it.
TEST_F(Scripts, AnotherDevicesRequestForAnAccountIsRefused) {
  RegisterAnn();
  // Gives the tablet an account of its own, so the refusals below concern a known device that asks
  // for somebody else's account, not an unknown one.
  ASSERT_EQ(Body("playerregistration.php",
                 {{"nickname", "Bob"}, {"defaultLanguage", "ENG"}, {"deviceID", kTablet}}),
            "2");
  for (const char* script :
       {"logout.php", "emailconnect.php", "changeemail.php", "changepassword.php", "saveavatar.php",
        "saveavatarpicture.php", "saveavatardeathsound.php", "gamesplayednumplus.php", "gameswonnumplus.php",
        "gamesabandonednumplus.php", "realtimeticket.php"}) {
    // One set of fields serves all the scripts. The passwords sent are Ann's real ones, so knowing
    // them does not make up for the wrong device, and the upload scripts answer 403 even though no
    // file is sent.
    const auto reply = Post(script, {{"user_id", "1"},
                                     {"deviceID", kTablet},
                                     {"email", "x@example.com"},
                                     {"password", "Secret1"},
                                     {"oldPassword", "Secret1"},
                                     {"newPassword", "Secret2"},
                                     {"nickname", "Mallory"}});
    EXPECT_EQ(reply.status, 403) << script;
    EXPECT_EQ(reply.body, "Not logged in") << script;
  }
  // The replies alone would not show a change made before the refusal, so the stored nickname and
  // counter are read as well.
  EXPECT_EQ(store.ById(1)->nickname, "Ann");
  EXPECT_EQ(store.ById(1)->gamesPlayed, 0);
}

TEST_F(Scripts, FailedAttemptsStopEvenTheRightPasswordUntilTheWindowPasses) {
  RegisterAnn();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LogIn("Wrong1"), "Incorrect password");
  // The sixth attempt carries the right password and is refused all the same, because the five
  // misses before it are counted first.
  const auto blocked =
      Post("playerlogin.php", {{"email", "ann@example.com"}, {"password", "Secret1"}, {"deviceID", kTablet}});
  EXPECT_EQ(blocked.status, 429);
  // The misses were recorded at 1,000,000 and the clock now reads 1,000,901, which puts them
  // outside the window.
  now += 901;
  EXPECT_EQ(LogIn("Secret1"), "Logged in");
  // Twenty misses from one address, whatever the address tried, block that address only.
  for (int i = 0; i < 20; ++i)
    Post("playerlogin.php",
         {{"email", "x" + std::to_string(i) + "@example.com"}, {"password", "P1a"}, {"deviceID", "d"}});
  EXPECT_EQ(LogIn("Secret1").find("Too many"), 0u);
  EXPECT_EQ(
      Post("playerlogin.php", {{"email", "ann@example.com"}, {"password", "Secret1"}, {"deviceID", kTablet}},
           {}, "10.0.0.2")
          .body,
      "Logged in");
}

TEST_F(Scripts, PasswordAndAddressChangesNeedTheOldPassword) {
  RegisterAnn();
  ASSERT_EQ(Body("playerregistration.php",
                 {{"nickname", "Bob"}, {"defaultLanguage", "ENG"}, {"deviceID", kTablet}}),
            "2");
  Body("emailconnect.php",
       {{"user_id", "2"}, {"email", "bob@example.com"}, {"password", "Secret1"}, {"deviceID", kTablet}});
  const std::map<std::string, std::string> account{{"user_id", "1"}, {"deviceID", kPhone}};
  // Adds the account number and device to the fields of one request. The argument is a copy, and
  // insert keeps a key that is already there, so a request could override either of them.
  auto with = [&](std::map<std::string, std::string> more) {
    more.insert(account.begin(), account.end());
    return more;
  };
  EXPECT_EQ(Body("changepassword.php", with({{"oldPassword", "Wrong1"}, {"newPassword", "Better2"}})),
            "Incorrect old password");
  EXPECT_EQ(Body("changepassword.php", with({{"oldPassword", "Secret1"}, {"newPassword", "Better2"}})),
            "Password changed");
  // Depends on the step before: Secret1 was right until the password became Better2. In the next
  // request the password is right, so only Bob's address, matched without regard to case, stands
  // in the way.
  EXPECT_EQ(Body("changeemail.php", with({{"email", "new@example.com"}, {"password", "Secret1"}})),
            "Incorrect password");
  EXPECT_EQ(Body("changeemail.php", with({{"email", "BOB@example.com"}, {"password", "Better2"}})),
            "Email already in use");
  EXPECT_EQ(Body("changeemail.php", with({{"email", "new@example.com"}, {"password", "Better2"}})),
            "Email updated");
  EXPECT_EQ(
      Post("playerlogin.php", {{"email", "new@example.com"}, {"password", "Better2"}, {"deviceID", "x"}})
          .body,
      "Logged in");
}

TEST_F(Scripts, TheAvatarNameIsTheOwnOrAFreeOne) {
  RegisterAnn();
  Body("playerregistration.php", {{"nickname", "Bob"}, {"defaultLanguage", "ENG"}, {"deviceID", kTablet}});
  // ANN collides only with Ann's own row, so a change of case is saved. "bob" collides with
  // another account and gets 409, where registration reports a taken name with status 200.
  EXPECT_EQ(Body("saveavatar.php", {{"user_id", "1"}, {"nickname", "ANN"}, {"deviceID", kPhone}}),
            "Avatar saved");
  const auto taken = Post("saveavatar.php", {{"user_id", "1"}, {"nickname", "bob"}, {"deviceID", kPhone}});
  EXPECT_EQ(taken.status, 409);
  EXPECT_EQ(taken.body, "Username already exists");
  EXPECT_EQ(store.ById(1)->nickname, "ANN");
}

TEST_F(Scripts, UploadsAreCheckedAndStoredUnderTheAccountsPathOnly) {
  RegisterAnn();
  const std::string jpeg =
      codec::EncodeJpeg(codec::Image{8, 8, 3, std::vector<std::uint8_t>(8 * 8 * 3, 200)}, 75);
  const std::string wav = codec::EncodeWav({1, 8000, std::vector<std::int16_t>(8000 * 2, 0)});
  // Thirteen seconds of silence at 8000 samples a second: a well-formed WAV that is refused for
  // its length, while the two-second one is accepted.
  const std::string longWav = codec::EncodeWav({1, 8000, std::vector<std::int16_t>(8000 * 13, 0)});
  struct Case {
    const char* script;
    const char* field;
    std::string bytes;
    int status;
  };
  // The refused uploads come first, and the exact file list below shows that they left nothing
  // behind. The second row is one byte over 1 MiB and gets 413, although its bytes are no picture
  // either.
  const Case cases[] = {
      {"saveavatarpicture.php", "picture", "not a picture", 415},
      {"saveavatarpicture.php", "picture", std::string((1 << 20) + 1, 'x'), 413},
      {"saveavatardeathsound.php", "deathSound", jpeg, 415},
      {"saveavatardeathsound.php", "deathSound", longWav, 413},
      {"saveavatarpicture.php", "picture", jpeg, 200},
      {"saveavatardeathsound.php", "deathSound", wav, 200},
  };
  for (const Case& c : cases) {
    // The path fields and the upload's file name all point out of the folder and must have no
    // effect. Every upload is declared as image/jpeg, even the WAV that is accepted, so the bytes
    // decide and not the declared type.
    const auto reply = Post(c.script,
                            {{"user_id", "1"},
                             {"deviceID", kPhone},
                             {"avatarPicture", "../../../escape"},
                             {"avatarDeathSound", "../../../escape"}},
                            {{c.field, {"../../escape.bin", "image/jpeg", c.bytes}}});
    EXPECT_EQ(reply.status, c.status) << c.script << " " << reply.body;
  }
  std::vector<std::string> stored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
    if (entry.is_regular_file())
      stored.push_back(std::filesystem::relative(entry.path(), folder.path()).string());
  // Directory iteration has no fixed order, so the names are sorted before the comparison. The
  // -shm and -wal files belong to SQLite's write-ahead log and are there because the store is
  // still open.
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, (std::vector<std::string>{"accounts.sqlite", "accounts.sqlite-shm", "accounts.sqlite-wal",
                                              "store/users/0/0/1/0000000001.jpg",
                                              "store/users/0/0/1/0000000001.wav"}));
  EXPECT_TRUE(Body("checkloginstatus.php", {{"deviceID", kPhone}})
                  .ends_with("\nusers/0/0/1/0000000001.jpg\nusers/0/0/1/0000000001.wav\n0\n0\n0"));
}

TEST_F(Scripts, CountersAddOneWhateverTotalIsSent) {
  RegisterAnn();
  // The total sent by the client is ignored: 9999 gives 1 and then 2, and the -5 below gives 1.
  // The reply is the new value of that counter alone.
  const std::map<std::string, std::string> fields{
      {"user_id", "1"}, {"deviceID", kPhone}, {"gamesPlayedNum", "9999"}};
  EXPECT_EQ(Body("gamesplayednumplus.php", fields), "1");
  EXPECT_EQ(Body("gamesplayednumplus.php", fields), "2");
  EXPECT_EQ(Body("gameswonnumplus.php", fields), "1");
  EXPECT_EQ(Body("gamesabandonednumplus.php",
                 {{"user_id", "1"}, {"deviceID", kPhone}, {"gamesAbandonedNum", "-5"}}),
            "1");
}

TEST_F(Scripts, ATicketNamesTheAccountAndExpiresInTwoMinutes) {
  RegisterAnn();
  const std::string ticket = Body("realtimeticket.php", {{"user_id", "1"}, {"deviceID", kPhone}});
  const auto claims = server::CheckTicket(server::Key(32, 5), ticket, now);
  ASSERT_TRUE(claims) << ticket;
  EXPECT_EQ(claims->userId, "1");
  EXPECT_EQ(claims->nickname, "Ann");
  EXPECT_EQ(claims->expiry, now + 120);
  // Shares the store and the device key 9, so the phone is still recognised as Ann's. Only the
  // ticket key is absent, and that gives 503 instead of 403.
  AccountScripts keyless(store, DeviceHasher(server::Key(32, 9)), folder.path(), std::nullopt, {},
                         [] { return 0; });
  EXPECT_EQ(keyless.Run({"realtimeticket.php", {{"user_id", "1"}, {"deviceID", kPhone}}, {}, ""}).status,
            503);
}

TEST_F(Scripts, TheDatabaseHoldsNeitherTheDeviceIdentifierNorThePassword) {
  RegisterAnn();
  LogIn("Secret1");
  std::string bytes;
  // In write-ahead mode new rows can sit in the -wal file before they reach the main one, so both
  // are searched.
  for (const char* file : {"accounts.sqlite", "accounts.sqlite-wal"}) {
    std::ifstream in(folder.path() / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    bytes += text.str();
  }
  // Shows that the search works: the address is stored as plain text and must be found. Without
  // this, an empty read would pass the checks below.
  ASSERT_NE(bytes.find("ann@example.com"), std::string::npos);
  for (const std::string& secret : {kPhone, kTablet, std::string("Secret1")})
    EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
}

TEST(StorePath, PadsTheIdentifierToTenDigitsAndFoldersByItsLastThree) {
  // 1234 is padded to 0000001234, and its eighth, ninth and tenth digits name the folders 2, 3 and
  // 4. An eleven-digit number is not cut: the third folder takes all that is left from the tenth
  // digit on, here 01.
  const std::pair<const char*, const char*> cases[] = {
      {"7", "users/0/0/7/0000000007"},
      {"1234", "users/2/3/4/0000001234"},
      {"12345678901", "users/8/9/01/12345678901"},
  };
  for (const auto& [id, path] : cases) EXPECT_EQ(AccountScripts::StorePath(id), path) << id;
}

}  // namespace
}  // namespace ww::content::accounts
