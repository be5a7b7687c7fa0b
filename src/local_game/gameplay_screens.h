// The widgets of the local game's screens that the controller drives, bound once by name.
#pragma once

#include <vector>

#include "local_game/gameplay_manager.h"

namespace ww::local_game {

struct GameplayManager::Screens {
  explicit Screens(ui::Canvas& canvas);

  // Setup.
  ui::Widget& startUp;
  ui::Label& startUpText;
  ui::Dropdown& numberOfCultsDropdown;
  ui::Dropdown& difficultyDropdown;
  ui::Dropdown& commonWordDropdown;
  ui::Dropdown& funniestPlayerPowerDropdown;
  ui::Toggle& cultistsCanKillThemselvesToggle;
  ui::Dropdown& languageSelector;
  ui::Button& letsGoButton;
  ui::Label& wordListTooShortText;

  // Common words.
  ui::Widget& changeCommonWord;
  ui::Widget& oneCommonWord;
  ui::Widget& twoCommonWords;
  ui::Label& onlyOneCommonWord;
  ui::Label& commonWord1;
  ui::Label& commonWord2;
  ui::Label& commonWordText;
  ui::Widget& commonWordPlate;
  ui::Label& machineCommonWord;
  ui::Label& commonWordOtherText;
  ui::Widget& commonWordContent;

  // The meeting.
  ui::Widget& playerMeeting;
  ui::Image& playerMeetingBackground;
  ui::Image& playerMeetingAvatar;
  ui::Label& playerMeetingAvatarInitial;
  ui::Label& playerMeetingAvatarNameText;
  ui::Widget& confirmation;
  ui::Label& avatarConfirmButtonText;
  ui::Label& handTheDeviceText;
  ui::Widget& meetingNight;
  ui::Label& nightHeaderText;
  ui::Widget& showRole;
  ui::Image& showRoleAvatar;
  ui::Label& showRoleAvatarInitial;
  ui::Label& showRoleAvatarNameText;
  ui::Button& showRoleButton;
  ui::Widget& showRoleButtonBackground;
  ui::Label& holdToSeeRoleButtonText;
  ui::Label& roleDescription;
  ui::Label& roleDescriptionText;
  ui::Label& teamText;
  ui::Button& okButton;

  // The day start and the texts it is composed from.
  ui::Widget& dayStart;
  ui::Label& sanesDescriptionText;
  ui::Label& rulesText;

  // Panels of the later phases that the meeting and the views look at.
  ui::Widget& timer;
  ui::Widget& nightGuess;
  ui::Widget& cultistsGuessSummary;
  ui::Widget& nextDayStarts;
  std::vector<ui::Button*> pickPlayerButtons;
  ui::Label& saneFunnySwapText;

  // Popups and menus.
  ui::Widget& popup;
  ui::Label& popupHeader;
  ui::Label& popupContent;
  ui::Widget& exitConfirmation;
  ui::Widget& loadOptions;
  ui::Button& saveGameButton;
  ui::Label& saveDoneText;

  // Views.
  ui::Button& zoomWordsButton;
  ui::Button& sceneViewButton;
  ui::Button& normalViewButton;
  ui::Widget& zoomWordsButtonOverlay;
  ui::Widget& sceneViewButtonOverlay;
  ui::Widget& normalViewButtonOverlay;
  ui::Widget& magnified;
  ui::Widget& table;
  std::vector<ui::Widget*> showHideSceneObjects;

  // Battery.
  ui::Widget& batteryIcon;
  ui::Image& batteryFill;
  ui::Label& batteryPercentage;
};

// The label a button shows.
ui::Label& CaptionOf(ui::Button& button);

}  // namespace ww::local_game
