// The accused's card, the vote buttons and where the vote buttons stand.
#include "local_game/accusation_items.h"

#include <cmath>
#include <stdexcept>

#include "local_game/player_avatar.h"

namespace ww::local_game {
namespace {

// Builds the accused's card and the vote buttons from canvas templates and works out where the
// buttons stand. Instantiated widgets carry a key after a colon, the player's name in play, and
// both classes find their parts by that full name inside their own template copy. The objects hold
// references to widgets the canvas tree keeps, so Remove takes the widgets out of the tree and the
// object should be dropped with them.
constexpr float kRowWidth = 1620;
constexpr float kRowLeft = -955;
constexpr float kGap = 5;
constexpr float kRowY = 270;
constexpr float kButtonLength = 530;

// Takes the first widget in the walk that has both the name and the type T; one with the right
// name but another type is passed over. Finding none throws, so callers get a valid reference.
template <class T>
T& Inside(ui::Widget& root, const std::string& name) {
  T* found = nullptr;
  ui::ForEachWidget(root, [&](ui::Widget& widget) {
    if (!found && widget.name() == name) found = dynamic_cast<T*>(&widget);
  });
  if (!found) throw std::runtime_error("template lacks '" + name + "'");
  return *found;
}

void RemoveWidget(ui::Widget& widget) {
  if (widget.parent()) widget.parent()->RemoveChild(widget);
}

}  // namespace

float VoteButtonWidth(int livingPlayers) {
  const int voters = livingPlayers - 1;
  if (voters <= 0) return 0;
  // The second division is between integers and drops its remainder. With 5 living there are 4
  // voters: 1620 / 4 = 405, 25 / 4 = 6, so each button is 399 wide.
  return kRowWidth / static_cast<float>(voters) - static_cast<float>(5 * livingPlayers / voters);
}

ui::Vec2 VoteButtonSize(int livingPlayers) { return {kButtonLength, VoteButtonWidth(livingPlayers)}; }

ui::Vec2 VoteButtonPosition(int livingPlayers, int k) {
  const float w = VoteButtonWidth(livingPlayers);
  // With 5 living and a width of 399 the middles stand 404 apart: -755.5, -351.5, 52.5 and 456.5.
  return {std::abs(w / 2) + kRowLeft + std::abs(w + kGap) * static_cast<float>(k), kRowY};
}

// Makes both templates under a throwaway panel and looks up the same parts as the constructors
// below. A part added to a constructor has to be added here too, or its absence shows up only when
// an accusation opens.
void RequireAccusationTemplates(ui::Canvas& canvas) {
  ui::Panel probe("probe");
  ui::Widget& card = canvas.Instantiate("accusedPlayer", probe, "probe");
  for (const char* part :
       {"accusedHeader", "accusedName", "accusedWords", "accusedTimer", "accusedVotes", "accusedInitial"}) {
    Inside<ui::Label>(card, std::string(part) + ":probe");
  }
  Inside<ui::Image>(card, "accusedImage:probe");
  auto* vote = dynamic_cast<ui::Button*>(&canvas.Instantiate("accuseVote", probe, "probe"));
  if (!vote) throw std::runtime_error("template 'accuseVote' is not a button");
  Inside<ui::Label>(*vote, "accuseVoteName:probe");
}

// The members are initialised in the order they are declared, so card has to stay declared ahead
// of the widgets looked up inside it.
AccusedPlayer::AccusedPlayer(ui::Canvas& canvas, ui::Widget& holder, Player& accused,
                             const std::string& headerText)
    : playerAccused(accused),
      card(canvas.Instantiate("accusedPlayer", holder, accused.state().playerName)),
      header(Inside<ui::Label>(card, "accusedHeader:" + accused.state().playerName)),
      playerImage(Inside<ui::Image>(card, "accusedImage:" + accused.state().playerName)),
      playerName(Inside<ui::Label>(card, "accusedName:" + accused.state().playerName)),
      playerWords(Inside<ui::Label>(card, "accusedWords:" + accused.state().playerName)),
      timer(Inside<ui::Label>(card, "accusedTimer:" + accused.state().playerName)),
      votesCount(Inside<ui::Label>(card, "accusedVotes:" + accused.state().playerName)) {
  header.text = headerText;
  ShowAvatar(playerImage, Inside<ui::Label>(card, "accusedInitial:" + accused.state().playerName), accused);
  playerName.text = accused.state().playerName;
  playerWords.text = accused.state().firstWord + "\n" + accused.state().secondWord;
}

void AccusedPlayer::Remove() { RemoveWidget(card); }

void AccusedPlayer::Reflect(core::Fields& fields) const {
  fields.Add("playerAccused", &playerAccused)
      .Add("header", header)
      .Add("playerImage", playerImage)
      .Add("playerName", playerName)
      .Add("playerWords", playerWords)
      .Add("timer", timer)
      .Add("votesCount", votesCount);
}

AccuseVote::AccuseVote(ui::Canvas& canvas, ui::Widget& holder, Player& voter, VoteHandler vote)
    : player(voter),
      button(dynamic_cast<ui::Button&>(canvas.Instantiate("accuseVote", holder, voter.state().playerName))),
      playerName(Inside<ui::Label>(button, "accuseVoteName:" + voter.state().playerName)) {
  playerName.text = voter.state().playerName;
  // The handler captures this, so the object must stay at one address as long as its button can be
  // clicked; the manager keeps it behind a unique_ptr for that. The button is disabled before the
  // vote is passed on, which gives each voter one click per accusation.
  button.onClick.push_back([this, vote = std::move(vote)] {
    button.interactable = false;
    vote(player);
  });
}

void AccuseVote::Remove() { RemoveWidget(button); }

void AccuseVote::Reflect(core::Fields& fields) const {
  fields.Add("player", &player).Add("button", button).Add("playerName", playerName);
}

}  // namespace ww::local_game
