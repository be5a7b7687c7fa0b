// The night's rules that need no screen: the recognition values of the WILD teams, the funniest
// player, which victim a team's choices shock under the funniest-player powers, the victim line of
// the night report, and what the morning leads to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "local_game/player.h"
#include "platform/core/random.h"

namespace ww::local_game {

// The funniest-player powers of the options, by selector entry.
enum class FunniestPower { None = 0, NightChance = 1, ExtraIQ = 2, FunnySwap = 3 };

// A team's recognition value once one member has named the other: the pair is complete when the
// partner has already recognised him.
inline float RecognitionAfterRightGuess(const Player& partner) {
  return partner.partnerGuessed ? 1.0f : 0.5f;
}
inline bool Recognised(float value) { return value >= 1.0f; }

// The player with the most funniest picks over the night order, a tie drawn at random; none when
// nobody was picked.
Player* FunniestPlayer(const std::vector<Player*>& nightOrder, core::Random& random);

// Who a complete WILD team shocks this night, with the protections the powers give the funniest
// player. The records' protection fields change as the rules use them up.
class NightKills {
 public:
  NightKills(FunniestPower power, Player* funniest, core::Random& random)
      : power_(power), funniest_(funniest), random_(random) {}

  // The victims chosen by the team's members, in the order given (night order of the choosers).
  std::vector<Player*> TeamVictims(const std::vector<Player*>& members) const;
  // The one of the team's victims who is shocked, or none.
  Player* Choose(const std::vector<Player*>& victims) const;

 private:
  Player* SwappedVictim(Player& victim) const;
  bool UnprotectedFunniest(const Player* player) const;

  FunniestPower power_;
  Player* funniest_;
  core::Random& random_;
};

// The report's victim line: the names in random order without repeats, separated by ", ", the last
// followed by `suffix`; empty without names.
std::string VictimLine(const std::vector<std::string>& names, std::string_view suffix, core::Random& random);

// What a team's night adds to the report.
enum class TeamNight { OneMoreChance, HalfOneMoreChance, Successful, Out, Nothing };
TeamNight TeamNightOutcome(float value, int dayNum);

// Where the morning leads once the WILD still have a living member.
enum class Morning { LastPlayerDecides, DayWithWords, DayWithWordsNoKills, SuddenDeath, DayVote };
struct MorningFacts {
  bool everyLivingTeamRecognised = false;
  int living = 0;
  int tablePlayers = 0;
  int dayNum = 1;
};
Morning NextMorning(const MorningFacts& facts);

// The name of a WILD team's colour in the colour tags of labels ("red" …), for teams 1 to 6.
std::string_view TeamTagColour(int team);

}  // namespace ww::local_game
