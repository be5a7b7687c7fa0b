// Tickets the content server signs and the realtime service checks, and the key files behind them.
#include "servers/common/realtime_ticket.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/services/temp_folder.h"

namespace ww::server {
namespace {

// Signs tickets and checks them with the same key, with changed text, with other keys and at
// different times. It then writes key files and reads them back, both well formed and damaged.
const Key kKey(kTicketKeyBytes, 7);

TEST(RealtimeTicket, CarriesItsClaimsUntilItExpires) {
  // The nickname contains a dot, which is also the separator between the ticket's parts, and must
  // still come back whole.
  const std::string ticket = SignTicket(kKey, {"42", "Árpád.é", 1000});
  // The expiry second itself is still valid: 1000 passes and 1001 does not.
  const auto claims = CheckTicket(kKey, ticket, 1000);
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->userId, "42");
  EXPECT_EQ(claims->nickname, "Árpád.é");
  EXPECT_EQ(claims->expiry, 1000);
  EXPECT_FALSE(CheckTicket(kKey, ticket, 1001));
  EXPECT_TRUE(ticket.starts_with("42."));
  EXPECT_EQ(ticket.substr(ticket.rfind('.') + 1).size(), 64u);
}

TEST(RealtimeTicket, AnyChangeOrAnotherKeyIsRefused) {
  const std::string ticket = SignTicket(kKey, {"42", "Ann", 1000});
  // The last entry keeps the number and the signature but replaces the nickname part. The search
  // for the second dot starts at 3, just past "42.".
  const std::string forged[] = {
      "43" + ticket.substr(2),
      SignTicket(Key(kTicketKeyBytes, 8), {"42", "Ann", 1000}),
      ticket.substr(0, ticket.size() - 1),
      ticket + "0",
      "",
      "....",
      ticket.substr(0, ticket.find('.') + 1) + "!!!" + ticket.substr(ticket.find('.', 3)),
  };
  for (const std::string& bad : forged) EXPECT_FALSE(CheckTicket(kKey, bad, 0)) << bad;
  EXPECT_FALSE(CheckTicket(Key(16, 7), ticket, 0));
}

TEST(KeyFile, IsReadWithWhiteSpaceIgnoredAndMadeOnceWithOwnerOnlyAccess) {
  testing::TempFolder folder;
  const auto path = folder.path() / "key";
  std::string error;
  const auto made = CreateKeyFile(path, 32, error);
  ASSERT_TRUE(made) << error;
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // An existing file is never overwritten; the read below still gives the first key.
  EXPECT_FALSE(CreateKeyFile(path, 32, error));
  EXPECT_EQ(ReadKeyFile(path, 32, error), made);
  const std::string hex = ToHex(made->data(), made->size());
  std::ofstream(path) << "  " << hex.substr(0, 10) << "\n" << hex.substr(10) << " \n";
  EXPECT_EQ(ReadKeyFile(path, 32, error), made);
  // For a 32-byte key these are 62 digits, 66 digits, and 64 characters of which two are not hex.
  // All three get the same message with the expected length.
  for (const std::string& bad : {hex.substr(2), hex + "00", "zz" + hex.substr(2)}) {
    std::ofstream(path) << bad;
    EXPECT_FALSE(ReadKeyFile(path, 32, error)) << bad;
    EXPECT_NE(error.find("64 hex digits"), std::string::npos) << error;
  }
  EXPECT_FALSE(ReadKeyFile(folder.path() / "missing", 32, error));
}

}  // namespace
}  // namespace ww::server
