// The player record: binding the token's widgets, the death sound, and what it mirrors each frame.
#include "local_game/player.h"

#include "local_game/gameplay_manager.h"
#include "local_game/saved_fields.h"
#include "local_game/seating_table.h"
#include "local_game/snap_point.h"
#include "platform/core/app.h"
#include "platform/services/storage.h"
#include "roster/player_files.h"
#include "roster/sound_clips.h"

namespace ww::local_game {
namespace {

// Ties a player's record to the token on the table. The constructor finds the token's parts by
// name, Start looks up the manager and seating and resets the per-game state, and the two update
// methods then mirror the game onto the widgets. In sudden death, press, hold and release share
// time and suddenDeathClicked to tell a tap from a long hold. The record itself is reached through
// state_, which may point outside this object until DetachState copies it back. A part the token
// lacks stays null, hence the checks before use.
ui::Widget* FindInside(ui::Widget& root, const std::string& name) {
  ui::Widget* found = nullptr;
  ui::ForEachWidget(root, [&](ui::Widget& widget) {
    // The walk does not stop at a match, so the test on found keeps the first one when a name
    // occurs twice.
    if (!found && widget.name() == name) found = &widget;
  });
  return found;
}

// Parts are named by field and player: "cover" for a player called Ann is looked up as
// "cover:Ann". The result is null both when no such widget exists and when it is of another type
// than T.
template <class T>
T* Part(ui::Widget& token, const char* field, const std::string& playerName) {
  return dynamic_cast<T*>(FindInside(token, std::string(field) + ":" + playerName));
}

}  // namespace

Player::Player(ui::Button& token, std::string name, std::shared_ptr<const ui::Picture> photo)
    : token_(&token), photo_(std::move(photo)) {
  own_.playerName = std::move(name);
  // Refers to the stored name, since the parameter has just been moved from.
  const std::string& playerName = own_.playerName;
  nameText = Part<ui::Label>(token, "nameText", playerName);
  status = Part<ui::Widget>(token, "status", playerName);
  statusText = Part<ui::Label>(token, "statusText", playerName);
  finalStats = Part<ui::Widget>(token, "finalStats", playerName);
  roleText = Part<ui::Label>(token, "roleText", playerName);
  statsText = Part<ui::Label>(token, "statsText", playerName);
  stars = Part<ui::Widget>(token, "stars", playerName);
  shocked = Part<ui::Image>(token, "shocked", playerName);
  winner = Part<ui::Image>(token, "winner", playerName);
  teamColor = Part<ui::Image>(token, "teamColor", playerName);
  clown = Part<ui::Image>(token, "clown", playerName);
  headerText = Part<ui::Label>(token, "headerText", playerName);
  cover = Part<ui::Image>(token, "cover", playerName);
  select = Part<ui::Image>(token, "select", playerName);
  handshake = Part<ui::Image>(token, "handshake", playerName);
  words = Part<ui::Widget>(token, "words", playerName);
  wordsText = Part<ui::Label>(token, "wordsText", playerName);
  oneWordEdit = Part<ui::Widget>(token, "oneWordEdit", playerName);
  twoWordsEdit = Part<ui::Widget>(token, "twoWordsEdit", playerName);
  suddenDeathBar = Part<ui::Image>(token, "suddenDeathBar", playerName);
  if (nameText) nameText->text = playerName;
  BindWordEdits(token);
  // Both handlers hold this object by plain pointer, so it must stay at its address for as long as
  // the token can receive presses.
  token.onPointerDown.push_back([this](const ui::PointerEvent&) { SuddenDeathClick(); });
  token.onPointerUp.push_back([this](const ui::PointerEvent&) { SuddenDeathRelease(); });
  // What a saved game keeps of the token, in slot order (slots read it by position, so an element
  // is only ever added at the end): the word plate and the status plate, shown or hidden, with
  // their texts; the header and the end-of-game role; the winner marker's green or red. The
  // markers whose visibility matters are images, which a slot keeps only the tint of; a load
  // shows them again from the restored flags.
  using Element = ui::Widget*;
  // The casts give the list a single element type, since the parts are widgets, labels and images.
  for (Element kept : {words, Element{wordsText}, status, Element{statusText}, Element{headerText},
                       finalStats, Element{roleText}, Element{winner}}) {
    if (kept) uiElements.push_back(kept);
  }
}

// The reset writes through state(), so it reaches whichever record the player uses at that moment.
// Without a matching object seating_ is null, and holds and taps then do nothing.
void Player::Start() {
  gameplayManager = app().FindAs<GameplayManager>(GameplayManager::kObjectName);
  seating_ = dynamic_cast<SeatingTable*>(app().Find("PlayersToSpawn"));
  rules::PlayerState& s = state();
  s.suddenDeath = false;
  s.skipPlayer = false;
  s.alive = true;
  s.timesGuessed = 0;
  StartSequence(LoadDeathSound());
}

// Copies the outside record before pointing back to own_, so the player keeps its last values even
// if that record goes away. Later changes to the outside record no longer reach it. When already
// detached there is nothing to copy.
void Player::DetachState() {
  if (state_ != &own_) own_ = *state_;
  state_ = &own_;
}

void Player::Update() {
  canChangeWords = gameplayManager && gameplayManager->state().killPlayers();
  ShowWordEditControls(canChangeWords);
  HoldInSuddenDeath();
}

void Player::FixedUpdate() {
  // Any status other than Visible ends the edit, however the keyboard was closed.
  if (keyboard && keyboard->status != services::KeyboardHandle::Status::Visible) CompleteWordEdit();
  if (suddenDeathBar)
    suddenDeathBar->SetActive(gameplayManager && gameplayManager->state().suddenDeathBool());
}

void Player::SetWinner() {
  if (!winner) return;
  winner->SetActive(true);
  winner->color = state().goodOrientation ? green : red;
}

// Only marks the press and restarts the count; HoldInSuddenDeath advances it. Outside sudden death
// time therefore stays 0, and the release does nothing beyond clearing the bar.
void Player::SuddenDeathClick() {
  time = 0;
  suddenDeathClicked = true;
}

// Only an unarmed table counts the hold; with an action armed a tap goes through the seating.
void Player::HoldInSuddenDeath() {
  if (!gameplayManager) return;
  const rules::GameState& game = gameplayManager->state();
  if (!game.suddenDeathBool() || game.handshake || game.panic) return;
  if (!state().alive || !suddenDeathClicked) return;
  time += static_cast<float>(app().clock().deltaTime);
  // The bar starts to fill only once the press is too long for a tap: at kTapSeconds plus 0.4 the
  // fill is 0.4.
  if (time > kTapSeconds && suddenDeathBar) suddenDeathBar->fillAmount = time - kTapSeconds;
  if (time <= kPanicSeconds) return;
  // The press is cleared before the panic starts, so the finger's later release finds time at 0
  // and triggers neither a handshake nor a withdrawal.
  suddenDeathClicked = false;
  if (suddenDeathBar) suddenDeathBar->fillAmount = 0;
  time = 0;
  if (!seating_) return;
  // Panic takes no player, so this token has to be selected first; the handshake on release
  // follows the same order.
  seating_->SelectPlayer(*this);
  seating_->Panic();
}

// The length of the hold decides: shorter than kTapSeconds offers a handshake, between that and
// kPanicSeconds withdraws the offers. Longer holds were already dealt with in HoldInSuddenDeath.
// time is not reset here but at the next press.
void Player::SuddenDeathRelease() {
  suddenDeathClicked = false;
  if (suddenDeathBar) suddenDeathBar->fillAmount = 0;
  if (time > 0 && time < kTapSeconds) {
    if (!seating_) return;
    seating_->SelectPlayer(*this);
    seating_->Handshake();
  } else if (time > kTapSeconds && time < kPanicSeconds && gameplayManager) {
    gameplayManager->WithdrawHandshakeOffers();
  }
}

core::Sequence Player::LoadDeathSound() {
  // Sounds arrive in a later frame, as the platform's file loads do.
  co_await core::NextFrame();
  const std::string file = roster::SoundFileName(state().playerName);
  const auto bytes = app().Get<services::Storage>().Read(file);
  // A player without a sound file is an ordinary case and ends quietly with deathSound null; only
  // a file that exists but cannot be turned into a clip is logged.
  if (!bytes) co_return;
  deathSound = roster::ClipFromWav(*bytes, file);
  if (!deathSound) Log("death sound " + file + " cannot be read");
}

const Player* Player::Link(rules::PlayerIndex player) const {
  return gameplayManager ? gameplayManager->PlayerAt(player) : nullptr;
}

// The result keeps the order and length of the input, so an index that leads to no player leaves a
// null entry rather than closing the gap.
std::vector<const Player*> Player::Links(const std::vector<rules::PlayerIndex>& players) const {
  std::vector<const Player*> links;
  for (rules::PlayerIndex player : players) links.push_back(Link(player));
  return links;
}

// Reports the record in use, with player indices turned into links by Link, so without a manager
// these are null.
void Player::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  const rules::PlayerState& s = state();
  ReflectRecord(
      fields, roster::PlayerFields(), s, [this](rules::PlayerIndex player) { return Link(player); },
      uiElements);
  // These fields are added on top of those ReflectRecord covers. The death sound is given by its
  // clip's name, or as an empty value until one is loaded, and the keyboard only as whether one is
  // held.
  fields.Add("firstWord", s.firstWord)
      .Add("secondWord", s.secondWord)
      .Add("funnySwap", s.funnySwap)
      .Add("panicked", s.panicked)
      .Add("currentSeat", currentSeat)
      .Add("nameText", nameText)
      .Add("status", status)
      .Add("statusText", statusText)
      .Add("finalStats", finalStats)
      .Add("roleText", roleText)
      .Add("statsText", statsText)
      .Add("stars", stars)
      .Add("firstRoundGuessedRight", s.firstRoundGuessedRight)
      .Add("lastRoundGuessedRight", s.lastRoundGuessedRight)
      .Add("partnerGuessedInFirstRound", s.partnerGuessedInFirstRound)
      .AddValue("deathSound", deathSound ? core::Value{deathSound->name} : core::Value{})
      .Add("green", green)
      .Add("red", red)
      .Add("shocked", shocked)
      .Add("winner", winner)
      .Add("teamColor", teamColor)
      .Add("clown", clown)
      .Add("headerText", headerText)
      .Add("cover", cover)
      .Add("select", select)
      .Add("handshake", handshake)
      .Add("words", words)
      .Add("wordsText", wordsText)
      .Add("oneWordEdit", oneWordEdit)
      .Add("twoWordsEdit", twoWordsEdit)
      .Add("canChangeWords", canChangeWords)
      .Add("keyboard", keyboard != nullptr)
      .Add("firstWordEdit", firstWordEdit)
      .Add("timesGuessed", s.timesGuessed)
      .Add("funniestPlayerPowerUsed", s.funniestPlayerPowerUsed)
      .Add("skippedNightKill", s.skippedNightKill)
      .Add("funnySwappingPlayer", Link(s.funnySwappingPlayer))
      .Add("extraIQ", s.extraIQ)
      .Add("suddenDeathBar", suddenDeathBar)
      .Add("suddenDeathClicked", suddenDeathClicked)
      .Add("time", time)
      .Add("realPlayer", realPlayer)
      .Add("bed", bed)
      .Add("playerNumInCult", s.playerNumInCult);
}

}  // namespace ww::local_game
