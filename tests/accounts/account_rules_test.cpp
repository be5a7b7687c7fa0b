// The account screens' checks and reply readers, case by case.
#include "accounts/account_rules.h"

#include <gtest/gtest.h>

#include <array>

#include "accounts/avatar_store.h"
#include "accounts/lobby_player.h"

namespace ww::accounts {
namespace {

// The accepted and refused addresses differ in small ways to pin each limit: "bc" passes where the
// label "b" fails, "info" passes where "abcde" fails, and 255 passes where 256 fails.
TEST(ValidateEmail, AcceptsWordsBeforeTheAtAndAnAddressOrAsciiLabelsAfterIt) {
  const struct {
    const char* address;
    bool valid;
  } cases[] = {
      {"a@bc.de", true},         // one letter, a two-letter label and a two-letter top level
      {"a@0.10.199.255", true},  // a dotted IPv4 address, each part 0 to 255
      {"ana.kovacs@mail.example.com", true},
      {"név.ő@bc.de", true},  // dot-separated words of any script
      {"ab@bc.info", true},
      {"a@b.de", false},       // a one-letter label
      {"a@bc.abcde", false},   // a top level of five letters
      {"é@bc.de", false},      // a single non-ASCII letter before the at sign
      {"a@256.1.1.1", false},  // an address part above 255
      {"@bc.de", false},       // nothing before the at sign
      {"", false},
      {"a@bc.de ", false},  // the whole address must match
      {"a b@bc.de", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidateEmail(c.address), c.valid) << c.address;
}

// Several rows break more than one rule and so fix the order. "abcd" lacks a digit and a capital
// but is reported as too short, and an empty repeat is reported as an unfilled field, not as a
// mismatch. "ÁÉ1" is three characters but five bytes in UTF-8, so counting bytes would let it pass
// the length check.
TEST(NewPasswordProblem, ChecksRunInOrderAndNameTheFirstThatFails) {
  const struct {
    const char* old;
    const char* password;
    const char* repeat;
    const char* problem;  // nullptr: may be sent
  } cases[] = {
      {"x", "Abcd1", "Abcd1", nullptr},  // five characters, one digit, one capital
      {"x", "Ábcd١", "Ábcd١", nullptr},  // a capital and a digit in the Unicode sense
      {"x", "abc123", "abc123", "Password must contain at least one number and one capital letter"},
      {"x", "ABCDEF", "ABCDEF", "Password must contain at least one number and one capital letter"},
      {"x", "abcd", "abcd", "Password must be at least 5 characters long"},  // length before digits
      {"x", "ÁÉ1", "ÁÉ1", "Password must be at least 5 characters long"},    // characters, not bytes
      {"x", "Abcd1", "Abcd2", "Passwords do not match"},
      {"", "Abcd1", "Abcd1", "All fields needs to be populated in order to change password"},
      {"x", "Abcd1", "", "All fields needs to be populated in order to change password"},
  };
  for (const auto& c : cases) {
    const std::array<std::string_view, 3> fields{c.old, c.password, c.repeat};
    const auto problem = NewPasswordProblem(fields, c.password, c.repeat);
    // "(none)" stands for no problem on both sides, so an empty optional and a nullptr row compare
    // equal and a failure prints readable text.
    EXPECT_EQ(problem.value_or("(none)"), c.problem ? c.problem : "(none)") << c.password;
  }
}

// The rows sit on both sides of the limits: 20 digits pass and 21 fail; one line feed is dropped,
// while a second one stays behind and spoils the match. The identifier is compared as text.
TEST(RegistrationId, IsOneToTwentyDigitsAfterOneTrailingLineFeed) {
  const struct {
    const char* reply;
    const char* id;  // nullptr: a message, nothing stored
  } cases[] = {
      {"1", "1"},
      {"4711\n", "4711"},
      {"12345678901234567890", "12345678901234567890"},
      {"123456789012345678901", nullptr},
      {"12\n\n", nullptr},
      {"Username already exists", nullptr},
      {"", nullptr},
      {"7 ", nullptr},
      {"-7", nullptr},
  };
  for (const auto& c : cases) {
    const auto id = RegistrationId(c.reply);
    EXPECT_EQ(id.value_or("(message)"), c.id ? c.id : "(message)") << c.reply;
  }
}

TEST(ParseLoginStatus, ReadsTheEightLinesOrNotLoggedInAndRefusesAnythingElse) {
  const auto full =
      ParseLoginStatus("7\nana@bc.de\nAna\nusers/0/0/7/0000000007.jpg\nNo avatar death sound added\n3\n2\n1");
  // Stops the test here if nothing was parsed, since the lines below dereference the result.
  ASSERT_TRUE(full && full->loggedIn);
  EXPECT_EQ(full->userId, "7");
  EXPECT_EQ(full->email.value_or(""), "ana@bc.de");
  EXPECT_EQ(full->avatarName.value_or(""), "Ana");
  EXPECT_EQ(full->picturePath.value_or(""), "users/0/0/7/0000000007.jpg");
  EXPECT_FALSE(full->deathSoundPath);
  // 3 + 2 + 1: the last three lines are all read as numbers.
  EXPECT_EQ(full->gamesPlayed + full->gamesWon + full->gamesAbandoned, 6);

  // The reverse of the reply above: the three fields set there carry their "No … added" texts here
  // and must come back empty, while the death sound has a path.
  const auto bare =
      ParseLoginStatus("8\nNo email added\nNo avatar name added\nNo avatar picture added\nx.wav\n0\n0\n0");
  ASSERT_TRUE(bare && bare->loggedIn);
  EXPECT_FALSE(bare->email || bare->avatarName || bare->picturePath);
  EXPECT_EQ(bare->deathSoundPath.value_or(""), "x.wav");

  // Being logged out is a valid answer and gives a status with loggedIn false; a reply that cannot
  // be read gives no status at all.
  const auto out = ParseLoginStatus("Not logged in");
  ASSERT_TRUE(out);
  EXPECT_FALSE(out->loggedIn);

  // In turn: seven lines instead of eight, an identifier with a letter, a count in words, a count
  // too large for a 32-bit int, an empty reply and an HTML page.
  for (const char* bad : {"7\na\nb\nc\nd\n1\n2", "x7\na\nb\nc\nd\n1\n2\n3", "7\na\nb\nc\nd\n1\n2\nthree",
                          "7\na\nb\nc\nd\n1\n99999999999\n3", "", "<html>Bad gateway</html>"}) {
    EXPECT_FALSE(ParseLoginStatus(bad)) << bad;
  }
}

// A name shorter than three letters is used whole, and "Í" counts as one letter although UTF-8
// stores it in two bytes.
TEST(LanguageCode, IsTheFirstThreeLettersUpperCased) {
  EXPECT_EQ(LanguageCode("English"), "ENG");
  EXPECT_EQ(LanguageCode("SerboCroatian"), "SER");
  EXPECT_EQ(LanguageCode("Unknown"), "UNK");
  EXPECT_EQ(LanguageCode("Íj"), "ÍJ");
}

// The reply's text is shown for the 409 refusal, but an empty one falls back to the error. The 503
// keeps "HTTP 503" even though its text is filled, and status 0 stands for no reply at all.
TEST(FailureMessage, IsARefusalsReasonElseTheTransportError) {
  EXPECT_EQ(FailureMessage({409, "text/plain", "Username already exists", "HTTP 409"}),
            "Username already exists");
  EXPECT_EQ(FailureMessage({403, "text/plain", "", "HTTP 403"}), "HTTP 403");
  EXPECT_EQ(FailureMessage({503, "text/plain", "the account store is unavailable", "HTTP 503"}), "HTTP 503");
  EXPECT_EQ(FailureMessage({0, "", "", "Couldn't connect to server"}), "Couldn't connect to server");
}

// Two wins in three games are 200 / 3 = 66.67, cut to 66, and one abandoned game is cut to 33.
// Zero or negative games give 0 rather than a division. In the last row, wins times 100 exceeds a
// 32-bit int, so the product needs a wider type.
TEST(CalculateRates, RoundsTowardZeroAndIsZeroWithoutGames) {
  const struct {
    int played, won, abandoned, winRate, dcRate;
  } cases[] = {
      {3, 2, 1, 66, 33},
      {0, 5, 5, 0, 0},
      {-1, 1, 1, 0, 0},
      {7, 7, 0, 100, 0},
      {2147483647, 2147483647, 1, 100, 0},
  };
  for (const auto& c : cases) {
    LobbyPlayer record;
    record.gamesPlayed = c.played;
    record.gamesWon = c.won;
    record.gamesAbandoned = c.abandoned;
    record.CalculateRates();
    EXPECT_EQ(record.winRate, c.winRate) << c.played;
    EXPECT_EQ(record.dcRate, c.dcRate) << c.played;
  }
}

// The identifier is padded to ten digits, and its eighth digit, ninth digit and remainder become
// the folders: 0000001234 gives 2/3/4. Eleven digits are not padded or cut, so the last folder
// takes two of them, "01".
TEST(AvatarStore, StorePathSplitsThePaddedIdentifier) {
  EXPECT_EQ(AvatarStore::PaddedId("7"), "0000000007");
  EXPECT_EQ(AvatarStore::StorePath("7"), "users/0/0/7/0000000007");
  EXPECT_EQ(AvatarStore::StorePath("1234"), "users/2/3/4/0000001234");
  EXPECT_EQ(AvatarStore::StorePath("12345678901"), "users/8/9/01/12345678901");
}

}  // namespace
}  // namespace ww::accounts
