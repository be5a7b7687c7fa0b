// The widgets of the night's panels and of the day panels the morning opens, bound once by name.
#pragma once

#include "local_game/gameplay_manager.h"

namespace ww::local_game {

struct GameplayManager::NightScreens {
  explicit NightScreens(ui::Canvas& canvas);

  // The night choice.
  ui::Widget& nightGuess;
  ui::Label& nightGuessText;
  ui::Button& nightGuessGuessButton;
  ui::Button& nightGuessSubmitButton;
  ui::Button& nightGuessNoIdeaButton;
  ui::Label& currentPlayerTeamInfo1;
  ui::Label& currentPlayerTeamInfo2;
  ui::Label& currentPlayerTeamInfo3;

  // The WILD response: the guess's result, the victim choice, or a message.
  ui::Widget& nightGuessCultResponse;
  ui::Label& nightGuessCultResponseText;
  ui::Button& cultistsGuessResultButton;

  // The funny-swap partner.
  ui::Widget& saneFunnySwap;
  ui::Button& saneFunnySwapOkButton;

  // The night report.
  ui::Widget& nextDayStarts;
  ui::Widget& cultistsGuessSummary;
  ui::Label& cultistsGuessResultText;

  // Day panels the night hides and the morning opens.
  ui::Widget& voteSummary;
  ui::Widget& voting;
  ui::Widget& writeWords;
};

inline constexpr ui::Color kWhiteCover{1, 1, 1, 1};

// A token's marker; a token made without it has nothing to show.
inline void ShowMarker(ui::Widget* marker, bool shown) {
  if (marker) marker->SetActive(shown);
}

inline void ShowCover(const Player& player, ui::Color tint) {
  if (!player.cover) return;
  player.cover->color = tint;
  player.cover->SetActive(true);
}

}  // namespace ww::local_game
