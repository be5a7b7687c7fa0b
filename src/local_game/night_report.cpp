// The end of the night: the WILD teams' kills, the report of how each team's recognition went and
// who was shocked, and the next-day panel that leads to it.
#include "local_game/gameplay_screens.h"
#include "local_game/night_screens.h"
#include "local_game/team_colours.h"
#include "platform/core/app.h"
#include "rules/night_kills.h"
#include "rules/recognition.h"

namespace ww::local_game {

bool GameplayManager::AllCultistsIdentified() const { return rules::AllCultistsIdentified(state_); }

bool GameplayManager::AllCultistsFailedIdentification() const {
  return rules::AllCultistsFailedIdentification(state_);
}

void GameplayManager::EndNightTurns() {
  for (Player* token : nightOrder) {
    for (ui::Widget* marker : {token->select, token->cover, token->clown}) ShowMarker(marker, false);
  }
  KillPlayerByCultists();
  EnterPhase(rules::Phase::NightReport);
  NightScreens& n = *night_;
  screens_->playerMeeting.SetActive(false);
  n.cultistsGuessSummary.SetActive(true);
  state_.nightGuessBool = false;
  n.nightGuessCultResponse.SetActive(false);
  n.cultistsGuessResultText.text.clear();
  ReportTeams();
  // The next-day panel comes first; its OK opens the report.
  n.nextDayStarts.SetActive(true);
  for (Player* token : nightOrder) ShowMarker(token->status, false);
  for (ui::Widget* panel : {&n.cultistsGuessSummary, &n.nightGuess, &n.saneFunnySwap})
    panel->SetActive(false);
  ReportVictims();
}

void GameplayManager::KillPlayerByCultists() {
  rules::KillPlayerByCultists(state_, app().random());
  SaveData(true);
}

void GameplayManager::ReportTeams() {
  std::string& report = night_->cultistsGuessResultText.text;
  for (int team = 1; team <= static_cast<int>(state_.cultistsGuesses.size()); ++team) {
    const std::string header = state_.cultistsGuesses.size() < 2
                                   ? std::string()
                                   : "\n<color=" + std::string(TeamTagColour(team)) + ">" +
                                         Text(TeamColourString(team)) + " " + Text("teamString") +
                                         "</color>: ";
    switch (
        rules::TeamNightOutcome(state_.cultistsGuesses[static_cast<std::size_t>(team - 1)], state_.dayNum)) {
      case rules::TeamNight::OneMoreChance:
        report += header + Text("unsuccessfulString") + "\n" + Text("oneMoreChanceString");
        break;
      case rules::TeamNight::HalfOneMoreChance:
        report += header + Text("halfSuccessString") + "\n" + Text("oneMoreChanceString");
        break;
      case rules::TeamNight::Successful:
        report += header + Text("successfulString");
        if (!state_.cantKill) {
          for (rules::PlayerIndex victim : state_.playersKilledByCultists)
            state_.playersKilledNames.push_back(state_.at(victim).playerName);
        }
        break;
      case rules::TeamNight::Out:
        report += header + Text("unsuccessfulString");
        // A member shocked by day is not reported again as a victim of this night.
        for (rules::PlayerIndex member : rules::TeamMembers(state_, team)) {
          rules::PlayerState& out = state_.at(member);
          if (!out.alive) continue;
          out.alive = false;
          state_.playersKilledNames.push_back(out.playerName);
        }
        break;
      case rules::TeamNight::Nothing:
        break;
    }
    if (state_.dayNum >= 2 && AllCultistsFailedIdentification()) state_.gameEnded = true;
    SaveData(true);
  }
}

void GameplayManager::ReportVictims() {
  std::string& report = night_->cultistsGuessResultText.text;
  std::vector<std::string> names = std::exchange(state_.playersKilledNames, {});
  if (RescuesFunniestPlayer()) {
    std::erase(names, state_.at(state_.funniestPlayer).playerName);
    report += "\n" + Text("shockSurvivedString");
  }
  const std::string line = rules::VictimLine(names, Text("playersKilledString"), app().random());
  if (!line.empty()) report += "\n" + line;
}

// Under the extra-IQ power the funniest player survives the first night shock he gets.
bool GameplayManager::RescuesFunniestPlayer() const {
  if (state_.options.power() != rules::FunniestPower::ExtraIQ || state_.funniestPlayer == rules::kNobody)
    return false;
  const bool killed = std::find(state_.playersKilledByCultists.begin(), state_.playersKilledByCultists.end(),
                                state_.funniestPlayer) != state_.playersKilledByCultists.end();
  return killed && state_.at(state_.funniestPlayer).funniestPlayerPowerUsed == 0;
}

void GameplayManager::NextDayStartsOkButton() {
  NightScreens& n = *night_;
  n.nextDayStarts.SetActive(false);
  n.cultistsGuessSummary.SetActive(true);
  StartNightKillSequence();
  for (Player* token : nightOrder) {
    if (token->nameText) token->nameText->text = token->state().playerName;
    if (!token->state().alive) ShowMarker(token->shocked, true);
  }
  SaveData(true);
}

}  // namespace ww::local_game
