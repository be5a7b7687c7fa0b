// The sudden death's decisions: every row of the handshake and panic tables with the lines they
// log, and the two-partner test.
#include <gtest/gtest.h>

#include <ostream>

#include "rules/sudden_death.h"

namespace ww::rules {
namespace {

// Players written as the table reads them: "S" SANE, "1" … "6" WILD of that team; a trailing
// "+" offers a handshake, a leading "-" is dead.
std::vector<Side> Table(std::initializer_list<const char*> players) {
  std::vector<Side> order;
  // Each entry is copied into a string so that the markers can be cut off. The dead sign goes
  // first and the offer next, which lets both stand together: "-S+" is a dead SANE player with an
  // offer.
  for (std::string text : players) {
    Side side;
    if (text.starts_with("-")) {
      side.alive = false;
      text.erase(0, 1);
    }
    if (text.ends_with("+")) {
      side.offersHandshake = true;
      text.pop_back();
    }
    side.sane = text == "S";
    // Only the bare side is left by now. SANE gets team 0, so it matches no WILD team, and any
    // other text must be a number or std::stoi throws.
    side.team = side.sane ? 0 : std::stoi(text);
    order.push_back(side);
  }
  return order;
}

using Lines = std::vector<std::string>;

// Takes the test's name from the case. The call is a template so that one type serves all three
// suites, provided their cases have a name field.
struct CaseName {
  template <class Info>
  std::string operator()(const Info& test) const {
    return test.param.name;
  }
};

// A table with the outcome it must give. The order is the night order, and the three numbers are
// places in it, counted from 0.
struct HandshakeCase {
  const char* name;
  std::vector<Side> order;
  Result result;
  // A member of the winning team, from whom the team is known. It is -1 when no team wins.
  int member;
  // The two who shook hands, the lower place first, whoever of them is SANE. Both are -1 while
  // fewer than two living players offer.
  int first;
  int second;
  Lines log;
};

// GoogleTest finds this by the type's namespace and prints the name on a failure. Without it the
// report would show the struct's raw bytes.
void PrintTo(const HandshakeCase& c, std::ostream* out) { *out << c.name; }

class Handshake : public testing::TestWithParam<HandshakeCase> {};

TEST_P(Handshake, DecidesByTheTwoOffersAndTheOneLeft) {
  const HandshakeCase& c = GetParam();
  const Outcome outcome = DecideHandshake(c.order);
  EXPECT_EQ(outcome.result, c.result);
  EXPECT_EQ(outcome.member, c.member);
  EXPECT_EQ(outcome.first, c.first);
  EXPECT_EQ(outcome.second, c.second);
  EXPECT_EQ(outcome.log, c.log);
}

// Two SANE hands win for the SANE, and one SANE with one WILD hand wins for the WILD player's
// team, in either order. Two WILD hands both lose, even as partners, and the living player without
// an offer decides: SANE wins for the SANE, WILD for his own team, and with nobody left everyone
// loses.
INSTANTIATE_TEST_SUITE_P(
    Offers, Handshake,
    testing::Values(
        HandshakeCase{
            "TwoSane", Table({"S+", "S+", "1"}), Result::SaneWins, -1, 0, 1, {"handshake", "normals win"}},
        HandshakeCase{"WildThenSane",
                      Table({"S", "2+", "S+"}),
                      Result::TeamWins,
                      1,
                      1,
                      2,
                      {"handshake", "handshaken cult win"}},
        HandshakeCase{"SaneThenWild",
                      Table({"S+", "S", "3+"}),
                      Result::TeamWins,
                      2,
                      0,
                      2,
                      {"handshake", "handshaken cult win"}},
        HandshakeCase{"PartnersWithSaneLeft",
                      Table({"1+", "S", "1+"}),
                      Result::SaneWins,
                      -1,
                      0,
                      2,
                      {"handshake", "both handshaken cults lose, check others", "normals win"}},
        HandshakeCase{"TwoTeamsWithWildLeft",
                      Table({"1+", "2+", "3", "-S"}),
                      Result::TeamWins,
                      2,
                      0,
                      1,
                      {"handshake", "both handshaken cults lose, check others", "remaining cult win"}},
        // The one left is the last living player without an offer, in night order.
        HandshakeCase{"LastOneLeftCounts",
                      Table({"S", "1+", "-S", "2+", "3"}),
                      Result::TeamWins,
                      4,
                      1,
                      3,
                      {"handshake", "both handshaken cults lose, check others", "remaining cult win"}},
        HandshakeCase{"TwoTeamsAlone",
                      Table({"1+", "-S", "2+"}),
                      Result::EveryoneLoses,
                      -1,
                      0,
                      2,
                      {"handshake", "both handshaken cults lose, check others", "no winner"}},
        HandshakeCase{"OneOfferWaits", Table({"S+", "S", "1"}), Result::Undecided, -1, -1, -1, {}},
        // A player out by panic cannot shake hands, even with his offer still standing.
        HandshakeCase{"DeadOfferDoesNotCount", Table({"-S+", "S+", "1"}), Result::Undecided, -1, -1, -1, {}}),
    CaseName());

struct PanicCase {
  const char* name;
  std::vector<Side> order;
  // The place of the player who panics. The tables show him alive, and the test takes him out
  // before asking for the decision.
  int panicker;
  Result result;
  // As with the handshake, a member of the winning team or -1. It can be the panicker himself, who
  // wins although he is out.
  int member;
  Lines log;
};

void PrintTo(const PanicCase& c, std::ostream* out) { *out << c.name; }

class Panic : public testing::TestWithParam<PanicCase> {};

TEST_P(Panic, DecidesByWhoPanickedAndWhoIsLeft) {
  const PanicCase& c = GetParam();
  // The case is const, so the order is copied before the panicker is marked dead.
  std::vector<Side> order = c.order;
  // DecidePanic expects the panicker to be out already: it counts the living without him and reads
  // his side from his place in the order.
  order[static_cast<std::size_t>(c.panicker)].alive = false;
  const Outcome outcome = DecidePanic(order, c.panicker);
  EXPECT_EQ(outcome.result, c.result);
  EXPECT_EQ(outcome.member, c.member);
  EXPECT_EQ(outcome.log, c.log);
}

// When a SANE player panics the SANE win, unless both a SANE and a WILD player are left, when the
// WILD player's team wins. When a WILD player panics his team wins if only WILD players are left.
// With SANE players among those left his team loses: the game goes on between two SANE players or
// between one and a WILD player of another team, and the SANE win if one is alone or beside the
// panicker's partner.
INSTANTIATE_TEST_SUITE_P(
    Panicker, Panic,
    testing::Values(
        PanicCase{"SaneBesideTwoTeams", Table({"S", "1", "2"}), 0, Result::SaneWins, -1, {"good wins"}},
        PanicCase{"SaneBesidePartners", Table({"1", "S", "1"}), 1, Result::SaneWins, -1, {"good wins"}},
        PanicCase{"SaneBesideOneWild", Table({"S", "-2", "2"}), 0, Result::SaneWins, -1, {"good wins"}},
        PanicCase{"SaneBesideSaneAndWild",
                  Table({"S", "S", "4"}),
                  1,
                  Result::TeamWins,
                  2,
                  {"good lose, proceed with cultists", "cult wins"}},
        PanicCase{"WildBesidePartnerAndSane", Table({"1", "S", "1"}), 2, Result::SaneWins, -1, {"good wins"}},
        PanicCase{"WildBesideOtherTeamAndSane",
                  Table({"1", "-1", "S", "2"}),
                  0,
                  Result::GoesOn,
                  -1,
                  {"this cult lose, two player sudden death (cult and normal)"}},
        PanicCase{"WildBesideTwoWild", Table({"1", "2", "3"}), 0, Result::TeamWins, 0, {"this cult wins"}},
        PanicCase{
            "WildBesidePartnerOnly", Table({"-S", "5", "5"}), 2, Result::TeamWins, 2, {"this cult wins"}},
        PanicCase{"WildBesideOtherTeamOnly", Table({"5", "6"}), 1, Result::TeamWins, 1, {"this cult wins"}},
        PanicCase{"WildBesideTwoSane",
                  Table({"S", "1", "S"}),
                  1,
                  Result::GoesOn,
                  -1,
                  {"cult lose, proceed with normals", "(cult lose), two player sudden death (two normals)"}},
        PanicCase{"WildBesideOneSane",
                  Table({"S", "-1", "1"}),
                  2,
                  Result::SaneWins,
                  -1,
                  {"cult lose, proceed with normals", "good wins"}},
        // After a WILD panic left two SANE players, the next panic leaves only SANE alive.
        PanicCase{"SaneBesideSaneOnly", Table({"S", "-1", "S"}), 0, Result::SaneWins, -1, {"good wins"}}),
    CaseName());

// The shortcut taken before any handshake or panic: whether the living are exactly two partners.
struct PartnersCase {
  const char* name;
  std::vector<Side> order;
  // The place of the first of the two partners, or no value when the game has to be played on.
  std::optional<int> member;
};

void PrintTo(const PartnersCase& c, std::ostream* out) { *out << c.name; }

class TwoLeft : public testing::TestWithParam<PartnersCase> {};

TEST_P(TwoLeft, OnlyTwoPartnersWinAtOnce) { EXPECT_EQ(TwoPartnersLeft(GetParam().order), GetParam().member); }

// In the first row the living sit at places 1 and 3, both of team 2, and the answer is 1. Each
// other row breaks one condition: different teams, a SANE player beside a WILD one whose partner
// is dead, two SANE players sharing team 0, and partners with a third player still alive.
INSTANTIATE_TEST_SUITE_P(Players, TwoLeft,
                         testing::Values(PartnersCase{"Partners", Table({"-S", "2", "-S", "2"}), 1},
                                         PartnersCase{"TwoTeams", Table({"1", "-S", "2"}), std::nullopt},
                                         PartnersCase{"SaneAndWild", Table({"S", "1", "-1"}), std::nullopt},
                                         PartnersCase{"TwoSane", Table({"S", "S", "-1"}), std::nullopt},
                                         PartnersCase{"ThreeAlive", Table({"1", "1", "S"}), std::nullopt}),
                         CaseName());

}  // namespace
}  // namespace ww::rules
