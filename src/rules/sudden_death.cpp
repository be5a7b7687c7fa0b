// The sudden death: its actions, and the decision tables of who wins after a handshake or a panic.
#include "rules/sudden_death.h"

#include <algorithm>

#include "rules/wins.h"

namespace ww::rules {
namespace {

struct Living {
  int sane = 0;
  int wild = 0;
  // A position in the order, -1 while no living WILD player has been met. It names the one WILD
  // player for certain only when wild is 1.
  int lastWild = -1;
};

Living CountLiving(const std::vector<Side>& order) {
  Living living;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (!order[i].alive) continue;
    if (order[i].sane) {
      ++living.sane;
    } else {
      ++living.wild;
      living.lastWild = static_cast<int>(i);
    }
  }
  return living;
}

// Leaves first and second at -1; only DecideHandshake fills them in, after the result is known.
Outcome Decided(Result result, std::vector<std::string> log, int member = -1) {
  Outcome outcome;
  outcome.result = result;
  outcome.member = member;
  outcome.log = std::move(log);
  return outcome;
}

// The panicker must already be dead in this order, as DecidePanic prepares it. Were he alive, his
// own entry would match his team and the answer would be true every time.
bool PartnerAlive(const std::vector<Side>& order, int panicker) {
  const int team = order[static_cast<std::size_t>(panicker)].team;
  return std::any_of(order.begin(), order.end(),
                     [team](const Side& side) { return side.alive && side.team == team; });
}

// The last living player who has not offered a handshake decides a handshake of two WILD players.
Outcome BothWildShookHands(const std::vector<Side>& order) {
  const std::string checked = "both handshaken cults lose, check others";
  // The test runs before the decrement, so the unsigned index goes from size - 1 down to 0 and an
  // empty order skips the loop.
  for (std::size_t i = order.size(); i-- > 0;) {
    const Side& remaining = order[i];
    if (!remaining.alive || remaining.offersHandshake) continue;
    if (remaining.sane) return Decided(Result::SaneWins, {checked, "normals win"});
    return Decided(Result::TeamWins, {checked, "remaining cult win"}, static_cast<int>(i));
  }
  return Decided(Result::EveryoneLoses, {checked, "no winner"});
}

// Rows that the panic table leaves out, which a sudden death among two SANE players reaches.
Outcome NoPanicRowApplies(const Living& living) {
  if (living.sane + living.wild == 0) return Decided(Result::EveryoneLoses, {"no winner"});
  if (living.wild == 0) return Decided(Result::SaneWins, {"good wins"});
  // GoesOn is not one of the results on which Apply ends the game, so the sudden death continues
  // with the players left.
  return Decided(Result::GoesOn, {});
}

// The counts leave the panicker out. A SANE player who panics before two WILD players makes the
// SANE side win; before one SANE and one WILD player he hands the game to that WILD player's team.
Outcome SanePanicked(const Living& living) {
  if (living.sane == 0 && living.wild > 0) return Decided(Result::SaneWins, {"good wins"});
  if (living.sane == 1 && living.wild == 1) {
    return Decided(Result::TeamWins, {"good lose, proceed with cultists", "cult wins"}, living.lastWild);
  }
  return NoPanicRowApplies(living);
}

Outcome WildPanicked(const std::vector<Side>& order, int panicker, const Living& living) {
  if (living.sane == 1 && living.wild == 1) {
    // The single WILD player left is either the panicker's partner, and then the SANE side wins,
    // or belongs to another team, and then the two players left go on.
    if (PartnerAlive(order, panicker)) return Decided(Result::SaneWins, {"good wins"});
    return Decided(Result::GoesOn, {"this cult lose, two player sudden death (cult and normal)"});
  }
  // The panicker is out, but his position still names the winning team, because Winners compares
  // teams and does not ask who is alive.
  if (living.sane == 0 && living.wild > 0) return Decided(Result::TeamWins, {"this cult wins"}, panicker);
  const std::string lost = "cult lose, proceed with normals";
  // Two SANE players remain and play on. If one of them panics next, the counts are one SANE and
  // no WILD player, a case that SanePanicked passes to NoPanicRowApplies, where the SANE side
  // wins.
  if (living.wild == 0 && living.sane == 2) {
    return Decided(Result::GoesOn, {lost, "(cult lose), two player sudden death (two normals)"});
  }
  if (living.wild == 0 && living.sane == 1) return Decided(Result::SaneWins, {lost, "good wins"});
  return NoPanicRowApplies(living);
}

}  // namespace

Outcome DecideHandshake(const std::vector<Side>& order) {
  std::vector<int> offers;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i].alive && order[i].offersHandshake) offers.push_back(static_cast<int>(i));
  }
  // The default outcome is Undecided with an empty log, which ToggleHandshake takes as a sign to
  // leave the game as it is.
  if (offers.size() != 2) return {};
  const Side& a = order[static_cast<std::size_t>(offers[0])];
  const Side& b = order[static_cast<std::size_t>(offers[1])];
  Outcome outcome;
  if (a.sane && b.sane) {
    outcome = Decided(Result::SaneWins, {"normals win"});
  } else if (a.sane != b.sane) {
    // The member is whichever of the two is WILD: with offers at positions 0 and 2 and the SANE
    // player at 0, it is 2.
    outcome = Decided(Result::TeamWins, {"handshaken cult win"}, a.sane ? offers[1] : offers[0]);
  } else {
    outcome = BothWildShookHands(order);
  }
  // Put in front afterwards, so that each branch above logs only its own reason and the action
  // still comes first.
  outcome.log.insert(outcome.log.begin(), "handshake");
  outcome.first = offers[0];
  outcome.second = offers[1];
  return outcome;
}

Outcome DecidePanic(const std::vector<Side>& order, int panicker) {
  // Works on a copy in which the panicker is dead, so the counts exclude him even if the caller
  // has not marked him yet.
  std::vector<Side> others = order;
  others[static_cast<std::size_t>(panicker)].alive = false;
  const Living living = CountLiving(others);
  if (order[static_cast<std::size_t>(panicker)].sane) return SanePanicked(living);
  return WildPanicked(others, panicker, living);
}

std::optional<int> TwoPartnersLeft(const std::vector<Side>& order) {
  std::vector<int> living;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i].alive) living.push_back(static_cast<int>(i));
  }
  if (living.size() != 2) return std::nullopt;
  const Side& a = order[static_cast<std::size_t>(living[0])];
  const Side& b = order[static_cast<std::size_t>(living[1])];
  // SANE players all carry team 0, so without the first test two of them would pass for partners.
  if (a.team == 0 || a.team != b.team) return std::nullopt;
  return living[0];
}

// Dead players keep their entry, so a position here is the same position in nightOrder.
// InNightOrder and Panic rely on that to turn positions into players and back.
std::vector<Side> Sides(const GameState& game) {
  std::vector<Side> sides;
  sides.reserve(game.nightOrder.size());
  for (PlayerIndex player : game.nightOrder) {
    const PlayerState& p = game.at(player);
    // The values follow the order of Side's fields: sane, team, alive, offersHandshake. Reordering
    // that struct would mix up the flags here without an error.
    sides.push_back({p.goodOrientation, p.cultNumber, p.alive, p.suddenDeath});
  }
  return sides;
}

namespace {

PlayerIndex InNightOrder(const GameState& game, int position) {
  return position < 0 ? kNobody : game.nightOrder[static_cast<std::size_t>(position)];
}

// A decided outcome ends the game; the positions of the night order become the players.
Outcome Apply(GameState& game, Outcome outcome, core::Random& random) {
  // Undecided and GoesOn pass through and leave the game untouched.
  if (outcome.result == Result::SaneWins || outcome.result == Result::TeamWins ||
      outcome.result == Result::EveryoneLoses) {
    EndGame(game, outcome.result, InNightOrder(game, outcome.member), random);
  }
  return outcome;
}

}  // namespace

Outcome BeginSuddenDeath(GameState& game, core::Random& random) {
  // The phase is entered even when two partners win at once; EndGame then moves on from
  // SuddenDeath to Summary, a move the phase table allows.
  MoveTo(game, Phase::SuddenDeath);
  const auto partners = TwoPartnersLeft(Sides(game));
  if (!partners) return {};
  Outcome outcome;
  outcome.result = Result::TeamWins;
  outcome.member = *partners;
  outcome.log = {"this cult wins"};
  return Apply(game, std::move(outcome), random);
}

void ArmHandshake(GameState& game) {
  game.handshake = true;
  game.panic = false;
}

void ArmPanic(GameState& game) {
  game.handshake = false;
  game.panic = true;
  WithdrawHandshakeOffers(game);
}

void WithdrawHandshakeOffers(GameState& game) {
  for (PlayerIndex player : game.nightOrder) game.at(player).suddenDeath = false;
}

Outcome ToggleHandshake(GameState& game, PlayerIndex player, core::Random& random) {
  PlayerState& offering = game.at(player);
  // Both tests come before the toggle, so a refused tap changes nothing.
  if (!offering.alive || !game.suddenDeathBool()) return {};
  offering.suddenDeath = !offering.suddenDeath;
  if (!offering.suddenDeath) return {};
  Outcome outcome = DecideHandshake(Sides(game));
  if (outcome.result == Result::Undecided) return outcome;
  // The pair is recorded before Apply ends the game, and only for a decided handshake.
  game.firstHandshakePlayer = InNightOrder(game, outcome.first);
  game.secondHandshakePlayer = InNightOrder(game, outcome.second);
  return Apply(game, std::move(outcome), random);
}

Outcome Panic(GameState& game, PlayerIndex player, core::Random& random) {
  PlayerState& panicking = game.at(player);
  if (!panicking.alive || !game.suddenDeathBool()) return {};
  // Marked before Sides is taken below, so the decision sees him as out.
  panicking.alive = false;
  panicking.panicked = true;
  // A player who is out takes his handshake offer with him.
  panicking.suddenDeath = false;
  // DecidePanic works with positions, so the player is looked up in the night order first.
  const auto at = std::find(game.nightOrder.begin(), game.nightOrder.end(), player);
  if (at == game.nightOrder.end()) return {};
  return Apply(game, DecidePanic(Sides(game), static_cast<int>(at - game.nightOrder.begin())), random);
}

}  // namespace ww::rules
