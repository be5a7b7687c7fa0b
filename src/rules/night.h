// The rounds of turns and the night's choices: whose turn it is, the picks a tap marks, the SANE
// player's funniest pick and swap partner, the WILD player's partner guess and victim, and the end
// of the night with its kills and its report.
#pragma once

#include <string>
#include <vector>

#include "platform/core/random.h"
#include "rules/game_state.h"
#include "rules/recognition.h"

namespace ww::rules {

// The common-word choice's OK: the role meeting begins with the first player of the night order.
void ConfirmCommonWords(GameState& game);
// A player of the role meeting has seen his role.
void PassMeetingTurn(GameState& game);
// The last player has seen his role: the first day starts.
void EndRoleMeeting(GameState& game);

// The turn goes to the player at playerTurn, past those passed over; nobody once the round is over.
PlayerIndex TurnPlayer(GameState& game);
// The player whose turn it is, or nobody.
PlayerIndex NightPlayer(const GameState& game);

// What the night player chooses in his turn.
enum class NightChoice { FunniestPick, PartnerGuess, Victim, NoKill };
// Opens the night player's choice: a SANE player picks the funniest player, a WILD player guesses
// his partner, or once recognised chooses a victim (or only hears that there are no more kills).
NightChoice OpenNightChoice(GameState& game);

// The marks a tap puts on a token in each of the night's single choices, and the one that tells the
// token is the pick.
enum class Pick { Guess, Swap, Victim };
using PickFlag = bool PlayerState::*;
const std::vector<PickFlag>& PickFlags(Pick pick);
PickFlag HeldFlag(Pick pick);
// Whether the night player, or the given chooser, may pick this player.
bool MayPick(const GameState& game, Pick pick, PlayerIndex player);
bool MayPick(const GameState& game, Pick pick, PlayerIndex chooser, PlayerIndex player);
// Marks the pick, or takes the marks off again.
void MarkPick(GameState& game, Pick pick, PlayerIndex player, bool marked);

// The SANE night player's confirmed pick counts for every marked player; true when the funny swap
// opens the choice of a swap partner, otherwise the turn passes.
bool SubmitFunniestPick(GameState& game);
// The swap partner's choice opens with no partner marked.
void OpenSwapChoice(GameState& game);
// The marked swap partner becomes the night player's, and the turn passes.
void PickFunnySwapPartner(GameState& game);

struct PartnerGuess {
  PlayerIndex guessed = kNobody;  // nobody: no player was marked
  bool right = false;
};
// The WILD night player's guess: a right one raises his team's recognition value and opens his
// victim choice.
PartnerGuess SubmitPartnerGuess(GameState& game);
// Whether the guessed player shares the guesser's team word.
bool IsPartnerOf(const GameState& game, PlayerIndex guessed, PlayerIndex guesser);
// The marked victim becomes the WILD night player's (unless there are no kills), and the turn passes.
void ConfirmVictim(GameState& game);
// The night player passes without a choice.
void PassNightTurn(GameState& game);

// What the end of the night reports.
struct NightEnd {
  std::vector<TeamNight> teams;      // per team, from team 1
  bool funniestRescued = false;      // the extra IQ saves the funniest player from this night's shock
  std::vector<std::string> victims;  // the names for the victim line, the rescued one left out
};
// The kills, the teams that are out after their second night, and the report.
NightEnd EndNight(GameState& game, core::Random& random);
// Under the extra-IQ power the funniest player survives the first night shock he gets.
bool RescuesFunniestPlayer(const GameState& game);

}  // namespace ww::rules
