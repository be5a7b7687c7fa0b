// The endgame: the wins, the sudden death with its handshakes and panics, and the game summary.
#include <algorithm>

#include "local_game/endgame_rules.h"
#include "local_game/endgame_screen.h"
#include "local_game/gameplay_screens.h"
#include "local_game/seating_table.h"
#include "local_game/team_colours.h"
#include "platform/core/app.h"

namespace ww::local_game {
namespace {

const ui::Color kSaneTeam{0, 1, 0, 1};

void Show(ui::Widget* widget, bool shown) {
  if (widget) widget->SetActive(shown);
}

}  // namespace

GameplayManager::EndgameScreen::EndgameScreen(ui::Canvas& c)
    : suddenDeath(c.Require<ui::Widget>("suddenDeath")),
      suddenDeathText(c.Require<ui::Label>("suddenDeathText")),
      handshakeButtonUI(c.Require<ui::Button>("handshakeButtonUI")),
      panicButtonUI(c.Require<ui::Button>("panicButtonUI")),
      magnifyHandshakeButtonUI(c.Require<ui::Button>("magnifyHandshakeButtonUI")),
      magnifyPanicButtonUI(c.Require<ui::Button>("magnifyPanicButtonUI")),
      magnifyDayVoteButtons(c.Require<ui::Widget>("magnifyDayVoteButtons")),
      magnifySuddenDeathButtons(c.Require<ui::Widget>("magnifySuddenDeathButtons")),
      gameSummary(c.Require<ui::Widget>("gameSummary")),
      outcomeText(c.Require<ui::Label>("outcomeText")),
      voting(c.Require<ui::Widget>("voting")),
      voteSummary(c.Require<ui::Widget>("voteSummary")),
      cultistsGuessSummary(c.Require<ui::Widget>("cultistsGuessSummary")),
      nightGuessCultResponse(c.Require<ui::Widget>("nightGuessCultResponse")),
      playerMeeting(c.Require<ui::Widget>("playerMeeting")),
      nightGuess(c.Require<ui::Widget>("nightGuess")) {
  // The armed action relabels both pairs of buttons: a button without a caption fails the build.
  for (ui::Button* button :
       {&handshakeButtonUI, &panicButtonUI, &magnifyHandshakeButtonUI, &magnifyPanicButtonUI}) {
    CaptionOf(*button);
  }
}

void GameplayManager::BindEndgameHandlers() {
  EndgameScreen& e = *endgame_;
  for (ui::Button* button : {&e.handshakeButtonUI, &e.magnifyHandshakeButtonUI}) {
    button->onClick.push_back([this] { Handshake(); });
  }
  for (ui::Button* button : {&e.panicButtonUI, &e.magnifyPanicButtonUI}) {
    button->onClick.push_back([this] { Panic(); });
  }
}

bool GameplayManager::AllWildsShocked() const {
  return std::none_of(nightOrder.begin(), nightOrder.end(), [](const Player* player) {
    return player->state().alive && !player->state().goodOrientation;
  });
}

void GameplayManager::SaneTeamWins() {
  endgame_->outcomeText.text = Text("sanesWonString");
  for (Player* player : nightOrder) {
    if (player->state().goodOrientation) player->SetWinner();
  }
  GameEnd(true);
}

void GameplayManager::WildTeamWins(const Player& member) {
  endgame_->outcomeText.text =
      Text("wildTeamWonString1") + member.state().orientation + Text("wildTeamWonString2");
  for (Player* player : nightOrder) {
    if (!player->state().goodOrientation && player->state().orientation == member.state().orientation)
      player->SetWinner();
  }
  GameEnd(false);
}

void GameplayManager::EveryoneLoses() {
  endgame_->outcomeText.text = Text("everyoneLosesString");
  GameEnd(true);
}

void GameplayManager::LastPlayerSideWins() {
  const auto last =
      std::find_if(nightOrder.begin(), nightOrder.end(), [](const Player* p) { return p->state().alive; });
  if (last == nightOrder.end()) return;
  if ((*last)->state().goodOrientation) {
    SaneTeamWins();
  } else {
    WildTeamWins(**last);
  }
}

void GameplayManager::HidePhasePanels() {
  EndgameScreen& e = *endgame_;
  for (ui::Widget* panel : {&e.voting, &e.voteSummary, &e.cultistsGuessSummary, &e.nightGuessCultResponse,
                            &e.playerMeeting, &e.nightGuess}) {
    panel->SetActive(false);
  }
}

void GameplayManager::BeginSuddenDeath(bool afterShock) {
  EndgameScreen& e = *endgame_;
  HidePhasePanels();
  e.suddenDeath.SetActive(true);
  e.magnifyDayVoteButtons.SetActive(false);
  e.magnifySuddenDeathButtons.SetActive(true);
  EnterPhase(rules::Phase::SuddenDeath);
  for (Player* player : nightOrder) {
    Show(player->headerText, false);
    if (!afterShock) continue;
    player->token().interactable = true;
    if (!player->state().alive && player->cover) {
      player->cover->SetActive(true);
      player->cover->color = blue;
    }
  }
  if (const auto partners = TwoPartnersLeft(Sides())) {
    Log("this cult wins");
    WildTeamWins(*nightOrder[static_cast<std::size_t>(*partners)]);
  }
}

void GameplayManager::Handshake() {
  state_.handshake = true;
  state_.panic = false;
  LabelActionButtons(Text("handshakeButtonClickedString"), Text("panicButtonString"));
}

void GameplayManager::Panic() {
  state_.handshake = false;
  state_.panic = true;
  LabelActionButtons(Text("handshakeButtonString"), Text("panicButtonClickedString"));
  WithdrawHandshakeOffers();
}

void GameplayManager::LabelActionButtons(const std::string& handshakeCaption,
                                         const std::string& panicCaption) {
  EndgameScreen& e = *endgame_;
  CaptionOf(e.handshakeButtonUI).text = CaptionOf(e.magnifyHandshakeButtonUI).text = handshakeCaption;
  CaptionOf(e.panicButtonUI).text = CaptionOf(e.magnifyPanicButtonUI).text = panicCaption;
}

void GameplayManager::WithdrawHandshakeOffers() {
  for (Player* player : nightOrder) {
    player->state().suddenDeath = false;
    Show(player->handshake, false);
  }
}

std::vector<Side> GameplayManager::Sides() const {
  std::vector<Side> sides;
  sides.reserve(nightOrder.size());
  for (const Player* player : nightOrder) {
    sides.push_back({player->state().goodOrientation, player->state().cultNumber, player->state().alive,
                     player->state().suddenDeath});
  }
  return sides;
}

void GameplayManager::DetermineWinner(bool afterPanic) {
  Outcome outcome;
  if (afterPanic) {
    const Player* panicker = seating_ ? seating_->SelectedPlayer() : nullptr;
    const auto at = std::find(nightOrder.begin(), nightOrder.end(), panicker);
    if (at == nightOrder.end()) return;
    outcome = DecidePanic(Sides(), static_cast<int>(at - nightOrder.begin()));
    if (outcome.result == Result::GoesOn) {
      endgame_->suddenDeathText.text = panicker->state().playerName + Text("panickingMistakeString");
    }
  } else {
    outcome = DecideHandshake(Sides());
    if (outcome.result == Result::Undecided) return;
    state_.firstHandshakePlayer = state_.nightOrder[static_cast<std::size_t>(outcome.first)];
    state_.secondHandshakePlayer = state_.nightOrder[static_cast<std::size_t>(outcome.second)];
  }
  for (const std::string& line : outcome.log) Log(line);
  ApplyOutcome(outcome);
  StartSuddenDeathSequence(afterPanic);
}

void GameplayManager::ApplyOutcome(const Outcome& outcome) {
  switch (outcome.result) {
    case Result::SaneWins:
      SaneTeamWins();
      break;
    case Result::TeamWins:
      WildTeamWins(*nightOrder[static_cast<std::size_t>(outcome.member)]);
      break;
    case Result::EveryoneLoses:
      EveryoneLoses();
      break;
    case Result::Undecided:
    case Result::GoesOn:
      break;
  }
}

void GameplayManager::GameEnd(bool /*good*/) {
  EndgameScreen& e = *endgame_;
  e.suddenDeath.SetActive(false);
  HidePhasePanels();
  e.gameSummary.SetActive(true);
  // The summary is final: no tap on a token chooses anything any more.
  EnterPhase(rules::Phase::Summary);
  // The magnified row would cover the summary.
  if (magnifiedBool) Magnifier();
  for (Player* player : nightOrder) ShowRoleAtSummary(*player);
  AddFunniestLine();
}

void GameplayManager::ShowRoleAtSummary(Player& player) {
  Show(player.select, false);
  Show(player.cover, false);
  Show(player.handshake, false);
  if (player.teamColor) {
    player.teamColor->SetActive(true);
    player.teamColor->color =
        player.state().goodOrientation ? kSaneTeam : TeamWordColour(player.state().cultNumber);
  }
  Show(player.headerText, true);
  Show(player.finalStats, true);
  if (player.roleText)
    player.roleText->text = player.state().goodOrientation ? "SANE" : player.state().orientation + " WILD";
}

void GameplayManager::AddFunniestLine() {
  if (state_.funniestPlayer == rules::kNobody) state_.funniestPlayer = IndexOf(FunniestPlayer());
  Player* funniest = PlayerAt(state_.funniestPlayer);
  if (!funniest) return;
  endgame_->outcomeText.text += "\n" + Text("funniestPlayerString1") + funniest->state().playerName;
  Show(funniest->clown, true);
}

// The ward's characters act these out; until they exist the phase goes on at once.
void GameplayManager::StartDayLynchSequence() {}
void GameplayManager::StartNightKillSequence() {}
void GameplayManager::StartSuddenDeathSequence(bool /*panic*/) {}

}  // namespace ww::local_game
