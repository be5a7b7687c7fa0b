// The pass-the-device meeting: each player in night order holds the button to see the role, then
// passes on; after the last one the day starts.
#include "local_game/gameplay_screens.h"
#include "local_game/player_avatar.h"
#include "local_game/team_colours.h"
#include "rules/night.h"

namespace ww::local_game {
namespace {

// Green marks a sane role's word, and red a wild one's when there are fewer than two cults; with
// more, the word takes its team's colour instead.
const ui::Color kSaneWord{0, 1, 0, 1};
const ui::Color kWildWord{1, 0, 0, 1};

}  // namespace

// Shows the player whose turn the state now holds. By day the round advances through
// PlayerMeetingOkButton, which passes the turn and calls back here until TurnPlayer gives kNobody.
void GameplayManager::PlayerMeeting() {
  // Those the night passes over are passed at once; their turns show nothing.
  const rules::PlayerIndex turn = rules::TurnPlayer(state_);
  if (turn == rules::kNobody) {
    if (state_.day()) {
      EndRoleMeeting();
    } else {
      EndNightTurns();
    }
    SaveData(true);
    return;
  }
  Screens& s = *screens_;
  // While either of these panels is up the meeting stays hidden, but everything below is still
  // filled in for this player.
  if (!s.cultistsGuessSummary.activeSelf && !s.nextDayStarts.activeSelf) s.playerMeeting.SetActive(true);
  s.handTheDeviceText.SetActive(true);
  s.roleDescription.SetActive(false);
  s.okButton.SetActive(false);
  s.nightGuess.SetActive(false);
  AvatarConfirmButton();
  Player& player = *PlayerAt(turn);
  FillMeeting(player);
  PrepareRoleScreen(player);
  if (!state_.day()) skipRoleScreen = true;
  SaveData(true);
}

// PlayerMeeting calls this for each turn it shows, so the turn opens past the confirmation panel.
// It also brings back the button and background that ShowRoleButton hid for the previous player.
void GameplayManager::AvatarConfirmButton() {
  Screens& s = *screens_;
  s.confirmation.SetActive(false);
  s.showRole.SetActive(true);
  s.showRoleButton.SetActive(true);
  s.showRoleButtonBackground.SetActive(true);
}

void GameplayManager::FillMeeting(const Player& player) {
  Screens& s = *screens_;
  ShowAvatar(s.playerMeetingAvatar, s.playerMeetingAvatarInitial, player);
  ShowAvatar(s.showRoleAvatar, s.showRoleAvatarInitial, player);
  s.playerMeetingBackground.picture = player.photo();
  // The photo is tinted to 35 % brightness behind the untinted avatar; without a photo the token's
  // colour fills the background.
  s.playerMeetingBackground.color = player.photo() ? ui::Color{0.35f, 0.35f, 0.35f, 1} : player.token().color;
  s.playerMeetingAvatarNameText.text = s.showRoleAvatarNameText.text = player.state().playerName;
  const std::string& yourTurn = Text("playerConfirmationString");
  s.avatarConfirmButtonText.text = yourTurn + player.state().playerName;
  s.holdToSeeRoleButtonText.text =
      yourTurn + player.state().playerName + "\n(" + Text("holdToSeeRoleString") + ")";
  ShowMeetingTime();
}

// The night's turns pass the device round like the role meeting, so the night sky and its number
// tell the table which of the two is going on.
void GameplayManager::ShowMeetingTime() {
  Screens& s = *screens_;
  s.meetingNight.SetActive(!state_.day());
  s.nightHeaderText.text =
      state_.day() ? std::string() : Text("nightHeaderString") + " " + std::to_string(state_.dayNum);
}

// The same widgets serve player after player, so each branch sets teamText's visibility itself;
// otherwise a team label could stay on for the next player. The texts are set while PlayerMeeting
// keeps roleDescription hidden, and ShowRoleButton reveals them.
void GameplayManager::PrepareRoleScreen(const Player& player) {
  Screens& s = *screens_;
  s.roleDescriptionText.text = player.state().orientation;
  if (player.state().goodOrientation) {
    s.roleDescriptionText.color = kSaneWord;
    s.roleDescription.text = Text("saneRoleString");
    s.roleDescription.alignment = ui::Alignment::Top;
    s.teamText.SetActive(false);
    return;
  }
  s.roleDescription.text = Text("wildRoleString");
  s.roleDescription.alignment = ui::Alignment::Center;
  if (state_.options.numberOfCults < 2) {
    s.roleDescriptionText.color = kWildWord;
    s.teamText.SetActive(false);
    return;
  }
  s.roleDescriptionText.color = TeamWordColour(player.state().cultNumber);
  s.teamText.color = TeamLabelColour(player.state().cultNumber);
  s.teamText.text = "(" + Text(TeamColourString(player.state().cultNumber)) + " " + Text("teamString") + ")";
  s.teamText.SetActive(true);
}

void GameplayManager::ShowRoleButton() {
  if (skipRoleScreen) {
    StartSequence(SkipNightRoles());
    return;
  }
  Screens& s = *screens_;
  s.showRoleButton.SetActive(false);
  s.showRoleButtonBackground.SetActive(false);
  s.roleDescription.SetActive(true);
  s.okButton.SetActive(true);
  s.handTheDeviceText.SetActive(false);
}

// The OK step waits for the end of the frame, so the panels do not change inside the button press
// that started it.
core::Sequence GameplayManager::SkipNightRoles() {
  co_await core::EndOfFrame();
  PlayerMeetingOkButton();
}

// By night the turn is not passed here, as NightGuess takes over. By day it must be passed before
// PlayerMeeting reads it, or the same player would come up again.
void GameplayManager::PlayerMeetingOkButton() {
  if (!state_.day()) {
    NightGuess();
    return;
  }
  rules::PassMeetingTurn(state_);
  PlayerMeeting();
}

void GameplayManager::EndRoleMeeting() {
  for (Player* player : players) {
    for (ui::Widget* marker :
         {static_cast<ui::Widget*>(player->select), static_cast<ui::Widget*>(player->cover),
          static_cast<ui::Widget*>(player->clown)}) {
      if (marker) marker->SetActive(false);
    }
  }
  Screens& s = *screens_;
  s.playerMeeting.SetActive(false);
  // SaveLoad::RestorePhase recognises the morning by this panel being shown, so the save below
  // must come after it.
  s.dayStart.SetActive(true);
  s.commonWordContent.rect.position.y = 0;
  s.startUp.SetActive(false);
  rules::EndRoleMeeting(state_);
  s.commonWordOtherText.text = DayText();
  SaveData(true);
}

// Day 1 gives the sane text, the first wild text and the rules; from day 2 the second wild text is
// used and the writing instruction goes on top.
std::string GameplayManager::DayText() const {
  const Screens& s = *screens_;
  const std::string sides = s.sanesDescriptionText.text + "\n" +
                            Text(state_.dayNum <= 1 ? "wildsDescriptionString1" : "wildsDescriptionString2") +
                            "\n\n" + s.rulesText.text;
  return state_.dayNum <= 1 ? sides : Text("writeWordsDay2String") + "\n\n" + sides;
}

}  // namespace ww::local_game
