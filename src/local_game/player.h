// The record of a seated player of the local game, as a behaviour on its token: who the player is,
// the role dealt to him, his words and night choices, and the token's markers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/services/audio.h"
#include "platform/services/keyboard.h"
#include "platform/ui/widgets.h"
#include "rules/game_state.h"

namespace ww::local_game {

class GameplayManager;
class SeatingTable;
struct SnapPoint;

class Player : public core::Behaviour {
 public:
  // The token's widgets are found inside it by name: "{field}:{playerName}".
  Player(ui::Button& token, std::string name, std::shared_ptr<const ui::Picture> photo);

  // A press shorter than this offers or withdraws a handshake in the sudden death; a longer one
  // withdraws every offer, and a hold past kPanicSeconds panics.
  static constexpr float kTapSeconds = 0.2f;
  static constexpr float kPanicSeconds = 1.2f;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void Reflect(core::Fields& fields) const override;
  std::string ReflectName() const override { return state_->playerName; }

  ui::Button& token() const { return *token_; }
  // The library photo the token shows; null for a player without one.
  const std::shared_ptr<const ui::Picture>& photo() const { return photo_; }

  // Shows the winner marker, in the colour of the player's side.
  void SetWinner();
  // The sudden death's press-and-hold on the token.
  void SuddenDeathClick();
  void SuddenDeathRelease();
  // The player's own words during the day vote: the word of the day, or either of the two.
  void EditOneWord();
  void EditFirstWord();
  void EditSecondWord();

  // The rules' record of the player: in the controller's game state once he is seated, his own
  // until then.
  rules::PlayerState& state() { return *state_; }
  const rules::PlayerState& state() const { return *state_; }
  // The controller binds a seated player to his place in its game state, and back to his own.
  void BindState(rules::PlayerState& seated) { state_ = &seated; }
  void DetachState();

  GameplayManager* gameplayManager = nullptr;
  const SnapPoint* currentSeat = nullptr;
  ui::Label* nameText = nullptr;
  ui::Widget* status = nullptr;
  ui::Label* statusText = nullptr;
  ui::Widget* finalStats = nullptr;
  ui::Label* roleText = nullptr;
  ui::Label* statsText = nullptr;
  ui::Widget* stars = nullptr;
  std::shared_ptr<const services::AudioClip> deathSound;
  ui::Color green{0, 1, 0, 200 / 255.0f};
  ui::Color red{1, 0, 0, 200 / 255.0f};
  ui::Image* shocked = nullptr;
  ui::Image* winner = nullptr;
  ui::Image* teamColor = nullptr;
  ui::Image* clown = nullptr;
  ui::Label* headerText = nullptr;
  ui::Image* cover = nullptr;
  ui::Image* select = nullptr;
  ui::Image* handshake = nullptr;
  ui::Widget* words = nullptr;
  ui::Label* wordsText = nullptr;
  ui::Widget* oneWordEdit = nullptr;
  ui::Widget* twoWordsEdit = nullptr;
  bool canChangeWords = false;
  std::shared_ptr<services::KeyboardHandle> keyboard;
  bool firstWordEdit = false;
  // The elements whose state a saved game keeps ("ui" to scripts; the name would hide the namespace).
  std::vector<ui::Widget*> uiElements;
  ui::Image* suddenDeathBar = nullptr;
  bool suddenDeathClicked = false;
  float time = 0;
  // The 3D character and bed of the ward; they stay empty until the ward has characters.
  const core::Reflectable* realPlayer = nullptr;
  const core::Reflectable* bed = nullptr;

 private:
  core::Sequence LoadDeathSound();
  void BindWordEdits(ui::Widget& token);
  void ShowWordEditControls(bool voting);
  void OpenWordEdit(bool first);
  void CompleteWordEdit();
  int DayNum() const;
  void HoldInSuddenDeath();

  // A link of the record to another seated player, for scripts.
  const Player* Link(rules::PlayerIndex player) const;
  std::vector<const Player*> Links(const std::vector<rules::PlayerIndex>& players) const;

  SeatingTable* seating_ = nullptr;
  rules::PlayerState own_;
  rules::PlayerState* state_ = &own_;

  ui::Button* token_;
  std::shared_ptr<const ui::Picture> photo_;
};

}  // namespace ww::local_game
