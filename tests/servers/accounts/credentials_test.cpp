// The rules for nicknames, passwords and addresses, and the hashes kept instead of the secrets.
#include "servers/content/accounts/credentials.h"

#include <gtest/gtest.h>

namespace ww::content::accounts {
namespace {

// Runs tables of good and bad input through the checks for addresses, passwords and nicknames,
// then tests the two kinds of hash. EmailAddressValid answers yes or no, while PasswordProblem and
// NicknameProblem return a reason, or nothing when the input is accepted.
TEST(Credentials, EmailAddressesFollowTheGamesCheck) {
  struct Case {
    const char* address;
    bool valid;
  };
  const Case cases[] = {
      {"a@bc.de", true},        {"first.last@mail.example.com", true},
      {"ann@10.0.255.1", true}, {"józsi@posta.hu", true},
      {"a@b.de", false},        {"ann@mail.museum", false},
      {"é@posta.hu", false},    {"ann@10.0.256.1", false},
      {"@mail.com", false},     {"", false},
      {"ann@mail", false},
  };
  for (const Case& c : cases) EXPECT_EQ(EmailAddressValid(c.address), c.valid) << c.address;
}

TEST(Credentials, PasswordsNeedFiveCharactersADigitAndACapital) {
  struct Case {
    const char* password;
    const char* problem;  // a piece of the reason, or nullptr
  };
  // É counts as a capital, so capitals are not limited to ASCII. "abcd" breaks every rule, and the
  // length is the one reported.
  const Case cases[] = {
      {"Abcd1", nullptr},    {"Ébcd1", nullptr},     {"abc123", "number and one capital"},
      {"Ab1", "at least 5"}, {"abcd", "at least 5"},
  };
  for (const Case& c : cases) {
    const auto problem = PasswordProblem(c.password);
    if (!c.problem) {
      EXPECT_EQ(problem, std::nullopt) << c.password;
    } else {
      ASSERT_TRUE(problem) << c.password;
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
  }
}

TEST(Credentials, NicknamesAreOneToTwentyFourCharactersWithoutMarkupOrControls) {
  struct Case {
    std::string nickname;
    bool accepted;
  };
  // Length is counted in characters: the row of 24 Á takes 48 bytes and still passes. The last two
  // rows hold an escape control character and a byte that is not valid UTF-8.
  const Case cases[] = {
      {" ", true},
      {"Árpád", true},
      {std::string(24, 'x'), true},
      {"ÁÁÁÁÁÁÁÁÁÁÁÁÁÁÁÁÁÁÁÁÁÁÁÁ", true},  // 24 characters of two bytes each
      {std::string(25, 'x'), false},
      {"", false},
      {"<b>Ann</b>", false},
      {"Ann\x1b[31m", false},
      {"Ann\xff", false},
  };
  for (const Case& c : cases) EXPECT_EQ(!NicknameProblem(c.nickname), c.accepted) << c.nickname;
}

TEST(Credentials, APasswordHashChecksTheRightPasswordOnlyAndHoldsNoneOfIt) {
  const auto hash = HashPassword("Secret1");
  ASSERT_TRUE(hash);
  EXPECT_TRUE(hash->starts_with("$argon2id$"));
  EXPECT_EQ(hash->find("Secret1"), std::string::npos);
  EXPECT_TRUE(PasswordMatches(*hash, "Secret1"));
  EXPECT_FALSE(PasswordMatches(*hash, "secret1"));
  // A stored value that is no hash counts as a mismatch, not as an error.
  EXPECT_FALSE(PasswordMatches("not a hash", "Secret1"));
}

TEST(Credentials, ADeviceHashDependsOnTheKeyAndHidesTheIdentifier) {
  const DeviceHasher one(server::Key(DeviceHasher::kKeyBytes, 1));
  const DeviceHasher other(server::Key(DeviceHasher::kKeyBytes, 2));
  const std::string id = "0123456789abcdef0123456789abcdef";
  // Equal input must give an equal hash, because a device is found again by its hash. A changed
  // key therefore makes every stored device unknown.
  EXPECT_EQ(one.Hash(id), one.Hash(id));
  EXPECT_NE(one.Hash(id), other.Hash(id));
  EXPECT_NE(one.Hash(id), one.Hash(id + "0"));
  EXPECT_EQ(one.Hash(id).find(id), std::string::npos);
}

}  // namespace
}  // namespace ww::content::accounts
