// The end of the night: the WILD teams' kills, the report of how each team's recognition went and
// who was shocked, and the next-day panel that leads to it.
#include "local_game/gameplay_screens.h"
#include "local_game/night_rules.h"
#include "local_game/night_screens.h"
#include "local_game/rules.h"
#include "platform/core/app.h"

namespace ww::local_game {

bool GameplayManager::CultAlive(int numOfCult) const {
  for (const Player* player : nightOrder) {
    if (player->cultNumber == numOfCult && player->alive) return true;
  }
  return false;
}

bool GameplayManager::AllCultistsIdentified() const {
  for (int team = 1; team <= static_cast<int>(cultistsGuesses.size()); ++team) {
    if (CultAlive(team) && !Recognised(cultistsGuesses[static_cast<std::size_t>(team - 1)])) return false;
  }
  return true;
}

bool GameplayManager::AllCultistsFailedIdentification() const {
  for (int team = 1; team <= static_cast<int>(cultistsGuesses.size()); ++team) {
    if (CultAlive(team)) return false;
  }
  return true;
}

Player* GameplayManager::FunniestPlayer() { return local_game::FunniestPlayer(nightOrder, app().random()); }

std::vector<Player*> GameplayManager::TeamMembers(int team) const {
  std::vector<Player*> members;
  for (Player* player : nightOrder) {
    if (player->cultNumber == team) members.push_back(player);
  }
  return members;
}

void GameplayManager::EndNightTurns() {
  for (Player* token : nightOrder) {
    for (ui::Widget* marker : {token->select, token->cover, token->clown}) ShowMarker(marker, false);
  }
  KillPlayerByCultists();
  NightScreens& n = *night_;
  screens_->playerMeeting.SetActive(false);
  n.cultistsGuessSummary.SetActive(true);
  nightGuessBool = false;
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
  playersKilledByCultists.clear();
  funniestPlayer = FunniestPlayer();
  const NightKills kills(static_cast<FunniestPower>(funniestPlayerPower), funniestPlayer, app().random());
  for (int team = 1; team <= static_cast<int>(cultistsGuesses.size()); ++team) {
    if (!Recognised(cultistsGuesses[static_cast<std::size_t>(team - 1)]) || !CultAlive(team)) continue;
    playersToKillFrom = kills.TeamVictims(TeamMembers(team));
    if (Player* victim = kills.Choose(playersToKillFrom)) KillAtNight(*victim);
  }
  for (Player* token : nightOrder) {
    token->marked = false;
    token->marked2 = false;
    token->playerMarkedForKill = nullptr;
  }
  SaveData(true);
}

void GameplayManager::KillAtNight(Player& victim) {
  // Two teams can shock the same player; he is one victim of the night.
  if (std::find(playersKilledByCultists.begin(), playersKilledByCultists.end(), &victim) ==
      playersKilledByCultists.end())
    playersKilledByCultists.push_back(&victim);
  victim.alive = false;
  if (static_cast<FunniestPower>(funniestPlayerPower) == FunniestPower::ExtraIQ && &victim == funniestPlayer)
    victim.extraIQ = true;
}

void GameplayManager::ReportTeams() {
  std::string& report = night_->cultistsGuessResultText.text;
  for (int team = 1; team <= static_cast<int>(cultistsGuesses.size()); ++team) {
    const std::string header = cultistsGuesses.size() < 2 ? std::string()
                                                          : "\n<color=" + std::string(TeamTagColour(team)) +
                                                                ">" + Text(TeamColourString(team)) + " " +
                                                                Text("teamString") + "</color>: ";
    switch (TeamNightOutcome(cultistsGuesses[static_cast<std::size_t>(team - 1)], dayNum)) {
      case TeamNight::OneMoreChance:
        report += header + Text("unsuccessfulString") + "\n" + Text("oneMoreChanceString");
        break;
      case TeamNight::HalfOneMoreChance:
        report += header + Text("halfSuccessString") + "\n" + Text("oneMoreChanceString");
        break;
      case TeamNight::Successful:
        report += header + Text("successfulString");
        if (!cantKill) {
          for (const Player* victim : playersKilledByCultists)
            playersKilledNames.push_back(victim->playerName);
        }
        break;
      case TeamNight::Out:
        report += header + Text("unsuccessfulString");
        // A member shocked by day is not reported again as a victim of this night.
        for (Player* member : TeamMembers(team)) {
          if (!member->alive) continue;
          member->alive = false;
          playersKilledNames.push_back(member->playerName);
        }
        break;
      case TeamNight::Nothing:
        break;
    }
    if (dayNum >= 2 && AllCultistsFailedIdentification()) gameEnded = true;
    SaveData(true);
  }
}

void GameplayManager::ReportVictims() {
  std::string& report = night_->cultistsGuessResultText.text;
  std::vector<std::string> names = std::exchange(playersKilledNames, {});
  if (RescuesFunniestPlayer()) {
    std::erase(names, funniestPlayer->playerName);
    report += "\n" + Text("shockSurvivedString");
  }
  const std::string line = VictimLine(names, Text("playersKilledString"), app().random());
  if (!line.empty()) report += "\n" + line;
}

// Under the extra-IQ power the funniest player survives the first night shock he gets.
bool GameplayManager::RescuesFunniestPlayer() const {
  if (static_cast<FunniestPower>(funniestPlayerPower) != FunniestPower::ExtraIQ || !funniestPlayer)
    return false;
  const bool killed = std::find(playersKilledByCultists.begin(), playersKilledByCultists.end(),
                                funniestPlayer) != playersKilledByCultists.end();
  return killed && funniestPlayer->funniestPlayerPowerUsed == 0;
}

void GameplayManager::NextDayStartsOkButton() {
  NightScreens& n = *night_;
  n.nextDayStarts.SetActive(false);
  n.cultistsGuessSummary.SetActive(true);
  StartNightKillSequence();
  for (Player* token : nightOrder) {
    if (token->nameText) token->nameText->text = token->playerName;
    if (!token->alive) ShowMarker(token->shocked, true);
  }
  SaveData(true);
}

}  // namespace ww::local_game
