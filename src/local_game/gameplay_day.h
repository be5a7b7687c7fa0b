// The widgets and sounds of the day that the controller drives, bound once by name.
#pragma once

#include <memory>

#include "local_game/gameplay_manager.h"

namespace ww::local_game {

struct GameplayManager::DayScreen {
  explicit DayScreen(ui::Canvas& canvas);

  // Day start and word writing.
  ui::Label& dayStartHeaderText;
  ui::Label& badDescription;
  ui::Widget& commonWordArea;
  ui::Label& timerText;
  ui::Button& timerSkipButton;
  ui::Label& skipButtonText;
  ui::Widget& writeWords;
  ui::Label& writeWordsHeaderText;
  ui::Widget& words2;
  ui::Image& writeWordsBackground;
  ui::Image& writeWords2DaySprite;

  // The vote.
  ui::Widget& voting;
  ui::Button& killPlayerButton;
  ui::Button& magnifyKillPlayerButton;
  ui::Button& accuseButton;
  ui::Button& magnifyAccuseButton;
  ui::Widget& magnifyDayVoteButtons;
  ui::Widget& voteSummary;
  ui::Label& voteSummaryText;

  // The accusation; the exit button is the in-game settings, hidden with the battery meanwhile.
  ui::Widget& accusation;
  ui::Widget& playersAccused;
  ui::Widget& otherPlayers;
  ui::Label& votesNeededNumber;
  ui::Label& failedAccusationsNumber;
  ui::Widget& settingsButton;
};

struct GameplayManager::DaySounds {
  std::shared_ptr<const services::AudioClip> timerStart;
  std::shared_ptr<const services::AudioClip> timerEnd;
  std::shared_ptr<const services::AudioClip> horn;
  std::shared_ptr<const services::AudioClip> tenSeconds;
};

}  // namespace ww::local_game
