// The end of the night: the WILD teams' kills, the report of how each team's recognition went and
// who was shocked, and the next-day panel that leads to it.
#include "local_game/gameplay_screens.h"
#include "local_game/night_screens.h"
#include "local_game/team_colours.h"
#include "platform/core/app.h"
#include "rules/night.h"
#include "rules/night_kills.h"

namespace ww::local_game {

// Closes the night and leads into its report. EndNightTurns clears the tokens' markers, has the
// rules settle the night, then writes the whole report into one label while the next-day panel is
// on show. Team results go in first and victims after them, both by appending, so the label must
// be emptied beforehand. NextDayStartsOkButton later swaps that panel for the finished report and
// starts the kill sequence. The game is saved at the end of both steps.
void GameplayManager::EndNightTurns() {
  for (Player* token : nightOrder) {
    for (ui::Widget* marker : {token->select, token->cover, token->clown}) ShowMarker(marker, false);
  }
  const rules::NightEnd end = rules::EndNight(state_, app().random());
  NightScreens& n = *night_;
  screens_->playerMeeting.SetActive(false);
  n.nightGuessCultResponse.SetActive(false);
  // ReportTeams and ReportVictims only append, so without this the previous night's report would
  // stay in front of the new one.
  n.cultistsGuessResultText.text.clear();
  ReportTeams(end.teams);
  // The next-day panel comes first; its OK opens the report.
  n.nextDayStarts.SetActive(true);
  for (Player* token : nightOrder) ShowMarker(token->status, false);
  for (ui::Widget* panel : {&n.cultistsGuessSummary, &n.nightGuess, &n.saneFunnySwap})
    panel->SetActive(false);
  ReportVictims(end);
  SaveData(true);
}

// Teams count from 1 but the vector from 0, so team 2 reads teams[1]. A team whose outcome is
// Nothing adds no text, not even its header.
void GameplayManager::ReportTeams(const std::vector<rules::TeamNight>& teams) {
  std::string& report = night_->cultistsGuessResultText.text;
  for (int team = 1; team <= static_cast<int>(teams.size()); ++team) {
    // A lone team needs no name, so its header is empty and its result opens the report directly;
    // with two or more, each header starts a new line.
    const std::string header = teams.size() < 2 ? std::string()
                                                : "\n<color=" + std::string(TeamTagColour(team)) + ">" +
                                                      Text(TeamColourString(team)) + " " +
                                                      Text("teamString") + "</color>: ";
    switch (teams[static_cast<std::size_t>(team - 1)]) {
      case rules::TeamNight::OneMoreChance:
        report += header + Text("unsuccessfulString") + "\n" + Text("oneMoreChanceString");
        break;
      case rules::TeamNight::HalfOneMoreChance:
        report += header + Text("halfSuccessString") + "\n" + Text("oneMoreChanceString");
        break;
      case rules::TeamNight::Successful:
        report += header + Text("successfulString");
        break;
      case rules::TeamNight::Out:
        report += header + Text("unsuccessfulString");
        break;
      case rules::TeamNight::Nothing:
        break;
    }
  }
}

void GameplayManager::ReportVictims(const rules::NightEnd& end) {
  std::string& report = night_->cultistsGuessResultText.text;
  if (end.funniestRescued) report += "\n" + Text("shockSurvivedString");
  const std::string line = rules::VictimLine(end.victims, Text("playersKilledString"), app().random());
  if (!line.empty()) report += "\n" + line;
}

void GameplayManager::NextDayStartsOkButton() {
  NightScreens& n = *night_;
  n.nextDayStarts.SetActive(false);
  n.cultistsGuessSummary.SetActive(true);
  StartNightKillSequence();
  for (Player* token : nightOrder) {
    if (token->nameText) token->nameText->text = token->state().playerName;
    // This tests who is dead now, not who fell this night, so tokens of players lost earlier get
    // the marker as well.
    if (!token->state().alive) ShowMarker(token->shocked, true);
  }
  SaveData(true);
}

}  // namespace ww::local_game
