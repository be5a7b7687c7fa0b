// The magnified view's geometry and the moves of the tokens between the table and the row.
#include "table/magnified_view.h"

#include <cmath>

#include "local_game/snap_point.h"

namespace ww::table {
namespace {

// A living player's column takes his card's colour, deepened towards the dark backdrop so that
// a row of them does not glare; a dead player's is an opaque grey.
const ui::Color kBackdrop{0.063f, 0.094f, 0.133f, 1};  // #101822
// The card's part of the mix; the backdrop gives the other 0.45. A red of 1 becomes 0.55 + 0.063 ×
// 0.45 = 0.578.
constexpr float kCardShare = 0.55f;
const ui::Color kDeadWords{0.29f, 0.31f, 0.35f, 1};
const ui::Color kLivingText{0.957f, 0.937f, 0.886f, 1};  // #f4efe2
const ui::Color kDeadText{0.78f, 0.8f, 0.84f, 1};

ui::Color ColumnColour(const local_game::Player& player) {
  if (!player.state().alive) return kDeadWords;
  const ui::Color card = player.token().color;
  const auto mix = [](float a, float b) { return a * kCardShare + b * (1 - kCardShare); };
  return {mix(card.r, kBackdrop.r), mix(card.g, kBackdrop.g), mix(card.b, kBackdrop.b), 1};
}

std::string WordsOf(const local_game::Player& player) {
  // The comma appears only when there is a second word.
  return player.state().secondWord.empty() ? player.state().firstWord
                                           : player.state().firstWord + ", " + player.state().secondWord;
}

}  // namespace

// An empty row gives zero sizes instead of a division by zero. The 75 and 50 are divided as
// integers, so fractions drop: for 10 tokens a = 150 − 7 = 143 and g = 143 + 5 = 148.
MagnifiedGeometry MagnifiedSize(int count) {
  if (count <= 0) return {};
  const float a = 1500.0f / static_cast<float>(count) - static_cast<float>(75 / count);
  return {a, a + static_cast<float>(50 / count)};
}

// The row starts in the lower left corner, at −960 and −540 from the middle. For 10 tokens the
// first centre is at (−888.5, −468.5) and the second 148 further right.
ui::Vec2 MagnifiedTokenPosition(const MagnifiedGeometry& geometry, int place) {
  return {geometry.a / 2 - 960 + geometry.g * static_cast<float>(place), geometry.a / 2 - 540};
}

// The long side is what the token leaves of the 1080 screen height: 937 for a token of 143.
ui::Vec2 MagnifiedButtonSize(const MagnifiedGeometry& geometry) { return {1080 - geometry.a, geometry.a}; }

ui::Vec2 MagnifiedButtonPosition(const MagnifiedGeometry& geometry, float tokenX) {
  // Half a token above the middle is the centre of the space over the token: with a = 143, 71.5 ±
  // 468.5 runs from −397, the token's top edge, to 540, the top of the screen.
  return {tokenX, std::abs(geometry.a / 2)};
}

std::vector<local_game::Player*> MagnifiedOrder(const std::vector<local_game::Player*>& order) {
  std::vector<local_game::Player*> row;
  for (bool living : {true, false}) {
    for (local_game::Player* player : order) {
      if (player->state().alive == living) row.push_back(player);
    }
  }
  return row;
}

void MoveUnder(ui::Widget& widget, ui::Widget& parent) {
  // A widget already in place keeps its position among its siblings, and one without a parent has
  // no owner to take it from.
  if (widget.parent() == &parent || !widget.parent()) return;
  parent.AddChild(widget.parent()->TakeChild(widget));
}

MagnifiedView::MagnifiedView(ui::Canvas& canvas, ui::Widget& tokensOnTable,
                             local_game::GameplayManager& manager, local_game::SeatingTable& seating)
    : canvas_(canvas),
      manager_(manager),
      seating_(seating),
      onTable_(tokensOnTable),
      magnified_(canvas.Require<ui::Widget>("playersMagnified")),
      buttons_(canvas.Require<ui::Widget>("playerMagnifiedButtons")) {}

void MagnifiedView::Open(const std::vector<local_game::Player*>& order, bool suddenDeath) {
  // The retired buttons go before the widgets because each holds a reference to its widget.
  retiredButtons_.clear();
  retiredWidgets_.clear();
  const std::vector<local_game::Player*> row = MagnifiedOrder(order);
  const MagnifiedGeometry geometry = MagnifiedSize(static_cast<int>(row.size()));
  for (std::size_t place = 0; place < row.size(); ++place) {
    local_game::Player& player = *row[place];
    ui::Button& token = player.token();
    MoveUnder(token, magnified_);
    // The token is scaled rather than resized, so its children shrink with it: 143 / 270 is about
    // 0.53.
    const float scale = geometry.a / kTokenSide;
    token.rect.scale = {scale, scale};
    token.rect.rotation = 90;
    token.rect.position = MagnifiedTokenPosition(geometry, static_cast<int>(place));
    if (player.status) player.status->rect.position = kStatusMagnified;
    if (player.words) player.words->SetActive(false);
    // Called after the token is placed, because the button takes its x from the token.
    AddWordButton(player, geometry, suddenDeath);
  }
}

void MagnifiedView::AddWordButton(local_game::Player& player, const MagnifiedGeometry& geometry,
                                  bool suddenDeath) {
  // The template must be a button, or the cast throws.
  auto& button = dynamic_cast<ui::Button&>(
      canvas_.Instantiate("magnifiedWordButton", buttons_, player.state().playerName));
  button.rect.size = MagnifiedButtonSize(geometry);
  button.rect.position = MagnifiedButtonPosition(geometry, player.token().rect.position.x);
  button.color = ColumnColour(player);
  for (const auto& child : button.children()) {
    if (auto* label = dynamic_cast<ui::Label*>(child.get())) {
      label->text = WordsOf(player);
      label->color = player.state().alive ? kLivingText : kDeadText;
    } else {
      // The hold areas of the sudden death.
      child->rect.size = {1080, geometry.a};
      child->SetActive(suddenDeath);
    }
  }
  wordButtons_.push_back(std::make_unique<PlayersMagnifiedButton>(button, player, manager_, seating_));
}

// A hold can end the game, and the summary closes the view: the buttons then move to the retired
// ones while one of them is still running, so the loop rereads the list after every button.
void MagnifiedView::Update(float deltaTime) {
  for (std::size_t i = 0; i < wordButtons_.size(); ++i) wordButtons_[i]->Update(deltaTime);
}

// Undoes what Open did to each token. A player without a seat gets scale and rotation back but
// keeps his position from the row.
void MagnifiedView::Close(const std::vector<local_game::Player*>& players) {
  for (local_game::Player* player : players) {
    ui::Button& token = player->token();
    MoveUnder(token, onTable_);
    token.rect.scale = {1, 1};
    token.rect.rotation = 0;
    if (player->words) player->words->SetActive(true);
    if (player->currentSeat) token.rect.position = player->currentSeat->position;
    if (player->status) player->status->rect.position = kStatusOnTable;
  }
  for (auto& wordButton : wordButtons_) retiredButtons_.push_back(std::move(wordButton));
  wordButtons_.clear();
  // Taking the widgets out empties the column at once but keeps them alive, since the click
  // handler of one may still be running.
  while (!buttons_.children().empty())
    retiredWidgets_.push_back(buttons_.TakeChild(*buttons_.children().back()));
}

}  // namespace ww::table
