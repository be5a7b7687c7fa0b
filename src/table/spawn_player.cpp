// Dragging cards onto seats, moving and unseating tokens, and the tap sequence of every press.
#include "table/spawn_player.h"

#include <algorithm>
#include <stdexcept>

#include "platform/codec/utf8.h"
#include "platform/core/app.h"

namespace ww::table {
namespace {

using local_game::Player;
using local_game::SnapPoint;
using roster::PlayerToSpawn;

float Distance(ui::Vec2 a, ui::Vec2 b) { return ui::Length(a - b); }

// Tokens are made during play; a layout whose token is not a button fails the scene's build.
void RequireButtonTemplate(ui::Canvas& canvas, const char* name) {
  // The trial instance hangs on a local panel, outside the scene's own widgets.
  ui::Panel probe("probe");
  if (!dynamic_cast<ui::Button*>(&canvas.Instantiate(name, probe, "probe"))) {
    throw std::runtime_error(std::string("template '") + name + "' is not a button");
  }
}

}  // namespace

// Looks up every widget the table needs, so a missing one shows up when the scene is built. The
// magnified view receives this object before its construction is finished, and may keep the
// reference but not use it yet.
SpawnPlayer::SpawnPlayer(ui::Canvas& canvas, local_game::GameplayManager& manager)
    : gameplayManager(&manager),
      canvas_(canvas),
      seatingList_(canvas.Require<ui::Widget>("seatingList")),
      magnifiedView_(canvas, canvas.Require<ui::Widget>("playersNotMagnified"), manager, *this),
      nightGuessGuessButton_(canvas.Require<ui::Button>("nightGuessGuessButton")),
      nightGuessSubmitButton_(canvas.Require<ui::Button>("nightGuessSubmitButton")),
      saneFunnySwapOkButton_(canvas.Require<ui::Button>("saneFunnySwapOkButton")),
      cultistsGuessResultButton_(canvas.Require<ui::Button>("cultistsGuessResultButton")) {
  RequireButtonTemplate(canvas, "playerToken");
  RequireButtonTemplate(canvas, "magnifiedWordButton");
  // Must be set before the loop below, because ToParent works through it.
  playersParent = &canvas.Require<ui::Widget>("playersNotMagnified");
  scrollRect = &canvas.Require<ui::ScrollView>("playersScroll");
  for (std::size_t k = 0; k < snapPoints.size(); ++k) {
    SnapPoint& seat = snapPoints[k];
    // Seat numbers start at 1 and indexes at 0: snapPoints[8] is seat 9 and takes its place from
    // the widget "seat9".
    seat.seatNum = static_cast<int>(k) + 1;
    // Kept in the same coordinates as token positions, so seating a token is a plain copy and
    // distances compare directly.
    seat.position = ToParent(canvas.Require<ui::Widget>("seat" + std::to_string(seat.seatNum)).WorldCenter());
  }
}

void SpawnPlayer::Start() {
  scrollPlayers_ = app().FindAs<roster::ScrollPlayers>("ScrollPlayers");
  localization_ = app().FindAs<text::Localization>(text::Localization::kObjectName);
}

// A press is only noted here and acts at the end of the frame, while a release acts at once. When
// both fall in one frame, Release finds nothing carried yet and the sequence calls it again. The
// layout comes last, so it sees the seats as this frame's drop left them.
void SpawnPlayer::Update() {
  const ui::PointerState& pointer = canvas_.pointer();
  if (pointer.pressedThisFrame) StartSequence(TapSequence());
  if (pointer.releasedThisFrame) Release(pointer.position);
  magnifiedView_.Update(static_cast<float>(app().clock().deltaTime));
  LayOutSeatedTokens();
}

// The card or token under the press takes the drag, so the list does not scroll meanwhile.
void SpawnPlayer::FollowPointer(const ui::PointerEvent& event) {
  // Null when nothing is carried, so dragging a token outside the setup moves nothing.
  Player* dragged = playerSelected ? currentPlayer : movePlayer ? selectedToken_ : nullptr;
  if (dragged) dragged->token().rect.position = ToParent(event.position);
}

// Runs after the press's frame, once the canvas has decided what the press selected.
core::Sequence SpawnPlayer::TapSequence() {
  co_await core::EndOfFrame();
  const ui::PointerState& pointer = canvas_.pointer();
  if (!pointer.overWidget || !pointer.selected) co_return;
  if (PlayerToSpawn* card = CardOf(pointer.selected)) {
    // A card whose player already sits, or a press while the state forbids moving players, picks
    // up nothing.
    if (!card->seated() && gameplayManager->state().movePlayers()) PickCard(*card);
  } else if (Player* token = TokenOf(pointer.selected)) {
    TapToken(*token);
  }
  // A press and release within one frame is a tap that ends at once.
  if (!pointer.isDown) Release(pointer.position);
}

// The token is made at the press, not at the drop, so there is something to carry. It has no seat
// and is not reported to the manager until DropCard finds it a place.
void SpawnPlayer::PickCard(PlayerToSpawn& card) {
  selectedCard_ = &card;
  selectedToken_ = nullptr;
  playerSprite = card.picture;
  currentPlayer = &CreateToken(card);
  currentPlayer->token().rect.position = ToParent(canvas_.pointer().position);
  // Raised while it is carried; SeatOn resets the order.
  currentPlayer->token().sortingOrder = 1;
  playerSelected = true;
}

// Every tap on a token reaches the choice of the phase the game is in.
void SpawnPlayer::TapToken(Player& token) {
  // Set before the phase is looked at, because Handshake and Panic act on the selected token. The
  // selected card is cleared so that only one of the two is set.
  selectedToken_ = &token;
  selectedCard_ = nullptr;
  switch (gameplayManager->state().phase) {
    case rules::Phase::Setup:
      PickUpToken(token);
      break;
    case rules::Phase::DayWords:
      gameplayManager->WriteOrEditWord();
      break;
    case rules::Phase::DayVote:
    case rules::Phase::Accusation:
    case rules::Phase::VoteSummary:
      ToggleForLynching(token);
      break;
    case rules::Phase::Night:
      TapInNight(token);
      break;
    case rules::Phase::SuddenDeath:
      TapInSuddenDeath();
      break;
    default:
      break;
  }
}

// The seat is freed before the drag moves the token, since FreeOwnSeat finds it by position. Being
// free, it can also take the token back at the drop, and with no current seat the token is skipped
// by the layout.
void SpawnPlayer::PickUpToken(Player& token) {
  movePlayer = true;
  FreeOwnSeat(token);
  token.token().sortingOrder = 1;
}

// The day vote's selection; the dead cannot be chosen.
void SpawnPlayer::ToggleForLynching(Player& token) {
  if (!token.state().alive) return;
  // A second tap on the same player takes the selection back; the vote buttons then get the new
  // count, which may be 0.
  const auto it = std::find(playersForLynching.begin(), playersForLynching.end(), &token);
  const bool selected = it == playersForLynching.end();
  if (selected) {
    playersForLynching.push_back(&token);
  } else {
    playersForLynching.erase(it);
  }
  if (token.select) token.select->SetActive(selected);
  gameplayManager->SetVoteButtons(playersForLynching.size());
}

// With one of the two actions armed, a tap applies it; unarmed, the token's own hold decides.
void SpawnPlayer::TapInSuddenDeath() {
  // Equal flags mean that neither action is armed, or both are; in either case the tap does
  // nothing.
  if (gameplayManager->state().handshake == gameplayManager->state().panic) return;
  if (gameplayManager->state().handshake) {
    Handshake();
  } else {
    Panic();
  }
}

// Selects without running the phase's tap, so that a following Handshake or Panic applies to this
// player.
void SpawnPlayer::SelectPlayer(Player& player) {
  selectedToken_ = &player;
  selectedCard_ = nullptr;
}

void SpawnPlayer::Handshake() {
  if (selectedToken_) gameplayManager->ToggleHandshake(*selectedToken_);
}

void SpawnPlayer::Panic() {
  if (selectedToken_) gameplayManager->PlayerPanics(*selectedToken_);
}

// Builds the button from the template, fills its photo or initial, and adds the Player that owns
// the game side of it. The cast relies on the template check in the constructor.
Player& SpawnPlayer::CreateToken(PlayerToSpawn& card) {
  auto& button =
      dynamic_cast<ui::Button&>(canvas_.Instantiate("playerToken", *playersParent, card.playerName));
  button.color = card.card.color;
  for (const auto& child : button.children()) {
    if (auto* photo = dynamic_cast<ui::Image*>(child.get());
        photo && photo->name().starts_with("tokenPhoto:")) {
      photo->picture = card.picture;
      // Photo and initial exclude each other: the initial shows only when the card has no picture.
      photo->SetActive(card.picture != nullptr);
    } else if (auto* initial = dynamic_cast<ui::Label*>(child.get());
               initial && initial->name().starts_with("tokenInitial:")) {
      // Decoded first so that a whole character is taken and not one byte: "Äda" gives "Ä", which
      // is two bytes in UTF-8.
      const std::u32string letters = codec::Decode(card.playerName);
      initial->text = letters.empty() ? std::string() : codec::Encode(letters.substr(0, 1));
      initial->SetActive(card.picture == nullptr);
    }
  }
  button.onDrag.push_back([this](const ui::PointerEvent& event) { FollowPointer(event); });
  Player& token = scene().Add<Player>("Player:" + card.playerName, button, card.playerName, card.picture);
  // Unseat and RemovePlayer depend on this link to find the card again.
  cardOfToken_[&token] = &card;
  return token;
}

// Does nothing when nothing is carried, so it can be called for every release of the pointer.
void SpawnPlayer::Release(ui::Vec2 point) {
  if (playerSelected) {
    DropCard(point);
  } else if (movePlayer) {
    DropMovedToken(point);
  }
}

void SpawnPlayer::DropCard(ui::Vec2 point) {
  playerSelected = false;
  // currentPlayer is emptied first because Unseat may destroy the token below.
  Player& token = *std::exchange(currentPlayer, nullptr);
  token.token().rect.position = ToParent(point);
  // Back over the list, or a table with every seat taken: the card stays in the list.
  if (OverList(token) || !Snap(token)) {
    Unseat(token);
    return;
  }
  // Reached only with a seat found: Snap has already set currentSeat when the manager hears of the
  // player.
  cardOfToken_[&token]->MarkSeated(true);
  gameplayManager->SeatPlayer(token);
  gameplayManager->RefreshStartButton();
}

void SpawnPlayer::DropMovedToken(ui::Vec2 point) {
  movePlayer = false;
  // The token may have been unseated while it was carried, and Unseat clears this pointer.
  if (!selectedToken_) return;
  Player& token = *selectedToken_;
  token.token().rect.position = ToParent(point);
  if (OverList(token) || !Snap(token)) Unseat(token);
}

// Only x counts, measured from the parent's middle: 800 is still the table, 801 is the list.
bool SpawnPlayer::OverList(const Player& token) const {
  return token.token().rect.position.x > kListBoundary;
}

bool SpawnPlayer::Snap(Player& token) {
  SnapPoint* seat = NearestFreeSeat(token.token().rect.position);
  // With no free seat the token is left untouched, and the caller must remove it.
  if (!seat) return false;
  SeatOn(token, *seat);
  return true;
}

// Position, used flag and currentSeat change together here; the layout and the search for a free
// seat depend on them agreeing.
void SpawnPlayer::SeatOn(Player& token, SnapPoint& seat) {
  token.token().rect.position = seat.position;
  token.token().sortingOrder.reset();
  seat.used = true;
  token.currentSeat = &seat;
}

// Finds the seat by distance, so it must run while the token still lies on it. A token at (100,
// 50) frees the seat at (100, 50) and leaves one at (300, 50) taken.
void SpawnPlayer::FreeOwnSeat(Player& token) {
  for (SnapPoint& seat : snapPoints) {
    if (Distance(token.token().rect.position, seat.position) <= kOwnSeatDistance) seat.used = false;
  }
  token.currentSeat = nullptr;
}

// Takes a token off the table for good, whether it was seated or only carried. The card is freed
// and the pointers held here are cleared before the token is destroyed, so none of them is left
// dangling.
void SpawnPlayer::Unseat(Player& token) {
  // A carried token has no seat. Without this check, one let go exactly on an occupied seat of a
  // full table would free that seat under its owner.
  if (token.currentSeat) FreeOwnSeat(token);
  if (auto it = cardOfToken_.find(&token); it != cardOfToken_.end()) {
    it->second->MarkSeated(false);
    cardOfToken_.erase(it);
  }
  gameplayManager->UnseatPlayer(token);
  std::erase(playersForLynching, &token);
  for (Player** link : {&lastPlayerSelected, &selectedToken_, &currentPlayer}) {
    if (*link == &token) *link = nullptr;
  }
  gameplayManager->RefreshStartButton();
  ui::Button& widget = token.token();
  widget.parent()->RemoveChild(widget);
  token.Destroy();
}

void SpawnPlayer::RemovePlayer(PlayerToSpawn& card) {
  for (const auto& [token, from] : cardOfToken_) {
    // Compared by address, so a namesake's token stays seated.
    if (from != &card) continue;
    Unseat(*token);
    // Unseat erases this map entry, so the loop must not go on afterwards.
    return;
  }
  card.MarkSeated(false);
}

void SpawnPlayer::AddCard(std::unique_ptr<PlayerToSpawn> card) {
  // The press began on the card, so the card receives the drag events while the new token follows
  // the pointer.
  card->card.onDrag.push_back([this](const ui::PointerEvent& event) { FollowPointer(event); });
  playersToSpawn.push_back(std::move(card));
}

void SpawnPlayer::FreezeSeatingList() {
  if (scrollPlayers_) scrollPlayers_->StopScrolling();
}

void SpawnPlayer::HideSeatingList() { seatingList_.SetActive(false); }

void SpawnPlayer::OpenMagnifiedView(const std::vector<Player*>& order, bool suddenDeath) {
  magnifiedView_.Open(order, suddenDeath);
}

void SpawnPlayer::CloseMagnifiedView() { magnifiedView_.Close(gameplayManager->players); }

// Turns a canvas point into a token position. With a parent of 1000 by 600 and pivot (0, 0), the
// middle is at (500, 300), so the local point (700, 300) becomes (200, 0). A transform without an
// inverse leaves the point unconverted.
ui::Vec2 SpawnPlayer::ToParent(ui::Vec2 canvasPoint) const {
  const auto inverse = playersParent->WorldTransform().Inverse();
  const ui::Vec2 local = inverse ? inverse->Apply(canvasPoint) : canvasPoint;
  // A token's position is taken from its anchor, the middle of the parent's rect.
  const ui::Vec2 size = playersParent->Size();
  const ui::Vec2 pivot = playersParent->rect.pivot;
  return local - ui::Vec2{(0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y};
}

PlayerToSpawn* SpawnPlayer::CardOf(const ui::Widget* widget) const {
  for (const auto& card : playersToSpawn) {
    // Only the card's own button matches, not a widget inside it.
    if (&card->card == widget) return card.get();
  }
  return nullptr;
}

Player* SpawnPlayer::TokenOf(const ui::Widget* widget) const {
  for (Player* token : gameplayManager->players) {
    if (&token->token() == widget) return token;
  }
  return nullptr;
}

// Of several namesakes the first one not yet seated is taken.
PlayerToSpawn* SpawnPlayer::FreeCardNamed(std::string_view name) const {
  for (const auto& card : playersToSpawn) {
    if (card->playerName == name && !card->seated()) return card.get();
  }
  return nullptr;
}

std::optional<ui::Vec2> SpawnPlayer::NameCardPoint(std::string_view player) const {
  const PlayerToSpawn* card = FreeCardNamed(player);
  if (!card || !card->card.ActiveInHierarchy()) return std::nullopt;
  return card->card.WorldCenter();
}

std::optional<ui::Vec2> SpawnPlayer::SeatPoint(int seat) const {
  // Checked before the subtraction below, which would otherwise turn seat 0 into a huge index.
  if (seat < 1 || seat > static_cast<int>(snapPoints.size())) return std::nullopt;
  return playersParent->WorldTransform().Apply(snapPoints[static_cast<std::size_t>(seat - 1)].position);
}

std::optional<ui::Vec2> SpawnPlayer::TokenPoint(std::string_view player) const {
  // A null from SeatedPlayer stays null through the cast, so one check covers both.
  const auto* seated = dynamic_cast<const Player*>(SeatedPlayer(player));
  if (!seated) return std::nullopt;
  return seated->token().WorldCenter();
}

ui::Vec2 SpawnPlayer::UnseatPoint() const { return seatingList_.WorldCenter(); }

const core::Reflectable* SpawnPlayer::SeatedPlayer(std::string_view player) const {
  for (const Player* token : gameplayManager->players) {
    // The seat is required too: a token being carried to another seat does not count as seated.
    if (token->state().playerName == player && token->currentSeat) return token;
  }
  return nullptr;
}

void SpawnPlayer::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  std::vector<const PlayerToSpawn*> cards;
  for (const auto& card : playersToSpawn) cards.push_back(card.get());
  std::vector<const SnapPoint*> seats;
  for (const SnapPoint& seat : snapPoints) seats.push_back(&seat);
  const core::Reflectable* selected = selectedToken_;
  // A card in hand takes precedence over a token.
  if (selectedCard_) selected = selectedCard_;
  fields.Add("playerSelected", playerSelected)
      .Add("movePlayer", movePlayer)
      .Add("selectedPlayer", selected)
      .Add("lastPlayerSelected", lastPlayerSelected)
      .Add("playersToSpawn", cards)
      .Add("currentPlayer", currentPlayer)
      .Add("snapPoints", seats)
      .Add("playersForLynching", playersForLynching)
      .Add("coveredSeats", CoveredSeats());
}

}  // namespace ww::table
