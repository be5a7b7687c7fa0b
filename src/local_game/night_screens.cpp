// Binding the night's panels and buttons.
#include "local_game/night_screens.h"

namespace ww::local_game {

// Ties the night's code to its widgets. The constructor looks up each panel, label and button on
// the canvas by name and keeps references, so the widgets must outlive this struct.
// BindNightHandlers then connects the buttons to the manager's methods through night_, which must
// therefore be built first. Two OK buttons are looked up there without being kept.
GameplayManager::NightScreens::NightScreens(ui::Canvas& c)
    : nightGuess(c.Require<ui::Widget>("nightGuess")),
      nightGuessText(c.Require<ui::Label>("nightGuessText")),
      nightGuessGuessButton(c.Require<ui::Button>("nightGuessGuessButton")),
      nightGuessSubmitButton(c.Require<ui::Button>("nightGuessSubmitButton")),
      nightGuessNoIdeaButton(c.Require<ui::Button>("nightGuessNoIdeaButton")),
      currentPlayerTeamInfo1(c.Require<ui::Label>("currentPlayerTeamInfo1")),
      currentPlayerTeamInfo2(c.Require<ui::Label>("currentPlayerTeamInfo2")),
      currentPlayerTeamInfo3(c.Require<ui::Label>("currentPlayerTeamInfo3")),
      nightGuessCultResponse(c.Require<ui::Widget>("nightGuessCultResponse")),
      nightGuessCultResponseText(c.Require<ui::Label>("nightGuessCultResponseText")),
      cultistsGuessResultButton(c.Require<ui::Button>("cultistsGuessResultButton")),
      saneFunnySwap(c.Require<ui::Widget>("saneFunnySwap")),
      saneFunnySwapOkButton(c.Require<ui::Button>("saneFunnySwapOkButton")),
      nextDayStarts(c.Require<ui::Widget>("nextDayStarts")),
      cultistsGuessSummary(c.Require<ui::Widget>("cultistsGuessSummary")),
      cultistsGuessResultText(c.Require<ui::Label>("cultistsGuessResultText")),
      voteSummary(c.Require<ui::Widget>("voteSummary")),
      voting(c.Require<ui::Widget>("voting")),
      writeWords(c.Require<ui::Widget>("writeWords")) {}

// Each call appends to onClick, so this must run once per set of widgets: after a second call one
// press would run its method twice. The guess and submit buttons share one method.
void GameplayManager::BindNightHandlers() {
  NightScreens& n = *night_;
  const std::pair<ui::Button*, void (GameplayManager::*)()> handlers[] = {
      {&n.nightGuessGuessButton, &GameplayManager::NightGuessSubmitButton},
      {&n.nightGuessSubmitButton, &GameplayManager::NightGuessSubmitButton},
      {&n.nightGuessNoIdeaButton, &GameplayManager::NightGuessNoIdeaButton},
      {&n.saneFunnySwapOkButton, &GameplayManager::PickFunnySwapPlayer},
      {&n.cultistsGuessResultButton, &GameplayManager::NightGuessCultResponseButton},
      {&canvas_.Require<ui::Button>("NextDayStartsOkButton"), &GameplayManager::NextDayStartsOkButton},
      {&canvas_.Require<ui::Button>("CultistsAttemptSummaryOkButton"),
       &GameplayManager::CultistsAttemptSummaryOkButton},
  };
  // The init-capture copies the member pointer into the lambda, so the handler does not depend on
  // the local table, which is gone after this call. The manager is held by plain pointer and must
  // outlive the buttons' use.
  for (const auto& [button, method] : handlers)
    button->onClick.push_back([this, handler = method] { (this->*handler)(); });
}

}  // namespace ww::local_game
