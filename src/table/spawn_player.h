// Seating at the table, as the object "PlayersToSpawn": name cards are dragged onto the 16 seats
// and snap to the nearest free one, seated tokens move or go back to the list, and every tap on
// a token reaches the phase through here. Scripts drive the same gestures through TableDriver.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "local_game/gameplay_manager.h"
#include "local_game/seating_table.h"
#include "local_game/snap_point.h"
#include "platform/core/behaviour.h"
#include "platform/ui/canvas.h"
#include "roster/player_to_spawn.h"
#include "roster/scroll_players.h"
#include "rules/night.h"
#include "table/magnified_view.h"
#include "table/table_driver.h"

namespace ww::table {

class SpawnPlayer : public core::Behaviour,
                    public roster::NameCardHolder,
                    public local_game::SeatingTable,
                    public TableDriver {
 public:
  static constexpr const char* kObjectName = "PlayersToSpawn";
  // A token let go further right than this, in its parent's coordinates, is over the list.
  static constexpr float kListBoundary = 800;
  // Picking a token up frees the seats this close to it: its own.
  static constexpr float kOwnSeatDistance = 1;

  SpawnPlayer(ui::Canvas& canvas, local_game::GameplayManager& manager);

  void Start() override;
  void Update() override;
  void Reflect(core::Fields& fields) const override;

  void AddCard(std::unique_ptr<roster::PlayerToSpawn> card) override;
  void RemovePlayer(roster::PlayerToSpawn& card) override;

  void SavePositions() override;
  void LoadPositions() override;
  void FreezeSeatingList() override;
  void HideSeatingList() override;
  void OpenMagnifiedView(const std::vector<local_game::Player*>& order, bool suddenDeath) override;
  void CloseMagnifiedView() override;
  std::vector<local_game::Player*>& PlayersForLynching() override { return playersForLynching; }
  void ForgetLastPick() override;
  void RememberPick(local_game::Player& token) override;
  local_game::Player* SelectedPlayer() const override { return selectedToken_; }
  void SelectPlayer(local_game::Player& player) override;
  void Handshake() override;
  void Panic() override;

  std::optional<ui::Vec2> NameCardPoint(std::string_view player) const override;
  std::optional<ui::Vec2> SeatPoint(int seat) const override;
  std::optional<ui::Vec2> TokenPoint(std::string_view player) const override;
  ui::Vec2 UnseatPoint() const override;
  const core::Reflectable* SeatedPlayer(std::string_view player) const override;

  bool playerSelected = false;
  bool movePlayer = false;
  local_game::Player* lastPlayerSelected = nullptr;
  ui::ScrollView* scrollRect = nullptr;
  std::vector<std::unique_ptr<roster::PlayerToSpawn>> playersToSpawn;
  ui::Widget* playersParent = nullptr;
  local_game::Player* currentPlayer = nullptr;
  std::shared_ptr<const ui::Picture> playerSprite;
  std::array<local_game::SnapPoint, 16> snapPoints;
  local_game::GameplayManager* gameplayManager = nullptr;
  std::vector<local_game::Player*> playersForLynching;

 private:
  core::Sequence TapSequence();
  void PickCard(roster::PlayerToSpawn& card);
  void TapToken(local_game::Player& token);
  void PickUpToken(local_game::Player& token);
  void ToggleForLynching(local_game::Player& token);
  void TapInNight(local_game::Player& token);
  // The night's single choices; false stops the tap.
  struct SingleChoice;
  bool TapNightGuess(local_game::Player& token);
  bool TapFunnySwap(local_game::Player& token);
  void TapNightKill(local_game::Player& token);
  void ChooseOne(local_game::Player& token, const SingleChoice& choice);
  bool MayPick(rules::Pick pick, const local_game::Player& token) const;
  void Mark(local_game::Player& token, const SingleChoice& choice, bool marked);
  void TapInSuddenDeath();
  local_game::Player& CreateToken(roster::PlayerToSpawn& card);
  void FollowPointer(const ui::PointerEvent& event);
  void Release(ui::Vec2 point);
  void DropCard(ui::Vec2 point);
  void DropMovedToken(ui::Vec2 point);
  bool Snap(local_game::Player& token);
  void SeatOn(local_game::Player& token, local_game::SnapPoint& seat);
  void FreeOwnSeat(local_game::Player& token);
  void Unseat(local_game::Player& token);
  void SeatFromFile(roster::PlayerToSpawn& card, local_game::SnapPoint& seat);
  // Sizes the cards on the table and places their word plates so that no seat covers another.
  void LayOutSeatedTokens();
  // Where something shown of one seat on the table covers something of another, as
  // "words:ANA covers token:BELA" lines; empty when every seat is clear of the others.
  std::string CoveredSeats() const;
  local_game::SnapPoint* NearestFreeSeat(ui::Vec2 position);
  ui::Vec2 ToParent(ui::Vec2 canvasPoint) const;
  bool OverList(const local_game::Player& token) const;
  roster::PlayerToSpawn* CardOf(const ui::Widget* widget) const;
  local_game::Player* TokenOf(const ui::Widget* widget) const;
  roster::PlayerToSpawn* FreeCardNamed(std::string_view name) const;

  ui::Canvas& canvas_;
  ui::Widget& seatingList_;
  MagnifiedView magnifiedView_;
  roster::ScrollPlayers* scrollPlayers_ = nullptr;
  // The card each token was dragged from, so that unseating frees that card and no namesake.
  std::map<local_game::Player*, roster::PlayerToSpawn*> cardOfToken_;
  roster::PlayerToSpawn* selectedCard_ = nullptr;
  local_game::Player* selectedToken_ = nullptr;
  const text::Localization* localization_ = nullptr;
  // The buttons that confirm the night's choices.
  ui::Button& nightGuessGuessButton_;
  ui::Button& nightGuessSubmitButton_;
  ui::Button& saneFunnySwapOkButton_;
  ui::Button& cultistsGuessResultButton_;
};

}  // namespace ww::table
