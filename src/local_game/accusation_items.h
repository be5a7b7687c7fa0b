// The accusation's widgets made per player: the card of the accused with his countdown and his
// votes, and one vote button for every other living player, laid out side by side.
#pragma once

#include <functional>
#include <string>

#include "local_game/player.h"
#include "platform/ui/canvas.h"

namespace ww::local_game {

// The vote buttons stand upright in one row across the lower half of the screen, seen from its
// middle: with L living players and V = L - 1 voters each is W = 1620 / V - (5 L div V) wide.
float VoteButtonWidth(int livingPlayers);
// Width and height before the button's quarter turn: (530, W).
ui::Vec2 VoteButtonSize(int livingPlayers);
// The middle of button k (from 0): (|W / 2| - 955 + |W + 5| k, 270).
ui::Vec2 VoteButtonPosition(int livingPlayers, int k);

// Throws when the layout's templates "accusedPlayer" and "accuseVote" lack a widget the cards use,
// so that a broken layout fails when the scene is built and not in the middle of a vote.
void RequireAccusationTemplates(ui::Canvas& canvas);

class AccusedPlayer : public core::Reflectable {
 public:
  // Made from the template "accusedPlayer" under holder, its widgets keyed by the accused's name.
  AccusedPlayer(ui::Canvas& canvas, ui::Widget& holder, Player& accused, const std::string& headerText);

  // Takes the card off the screen; the widgets go with it.
  void Remove();
  void Reflect(core::Fields& fields) const override;
  std::string ReflectName() const override { return playerAccused.state().playerName; }

  Player& playerAccused;
  ui::Widget& card;
  ui::Label& header;
  ui::Image& playerImage;
  ui::Label& playerName;
  ui::Label& playerWords;
  ui::Label& timer;
  ui::Label& votesCount;
};

class AccuseVote : public core::Reflectable {
 public:
  using VoteHandler = std::function<void(Player& voter)>;

  // Made from the template "accuseVote" under holder, named "accuseVote:" + the voter's name; a
  // click disables the button and hands the vote on.
  AccuseVote(ui::Canvas& canvas, ui::Widget& holder, Player& voter, VoteHandler vote);

  void Remove();
  void Reflect(core::Fields& fields) const override;
  std::string ReflectName() const override { return player.state().playerName; }

  Player& player;
  ui::Button& button;
  ui::Label& playerName;
};

}  // namespace ww::local_game
