// Saving the local game to a slot and restoring it: the live objects to the slot's records and
// back, the interface states of the controller's and the players' element lists, and the checks
// that keep a slot from being half applied.
#include "local_game/save_load.h"

#include <algorithm>
#include <utility>

#include "local_game/gameplay_manager.h"
#include "local_game/player.h"
#include "local_game/saved_fields.h"
#include "platform/core/app.h"
#include "platform/services/storage.h"
#include "rules/deal.h"

namespace ww::local_game {
namespace {

using roster::SlotController;
using roster::SlotPlayer;

const char* FlagText(bool value) { return value ? "True" : "False"; }

bool LooksGreen(const ui::Color& color) { return color.g * 255 > 100; }

// A player's element: a panel keeps whether it is shown, a label its text, an image whether it
// is tinted green or red; any other kind keeps nothing but its place.
void PlayerState(const ui::Widget& element, std::string& state) {
  switch (element.kind()) {
    case ui::WidgetKind::Panel:
      state = FlagText(element.activeSelf);
      break;
    case ui::WidgetKind::Label:
      state = static_cast<const ui::Label&>(element).text;
      break;
    case ui::WidgetKind::Image:
      state = LooksGreen(element.color) ? "Green" : "Red";
      break;
    default:
      state.clear();
  }
}

// A controller's element: as a player's, except that an image keeps nothing ("null", it shows the
// night player on a load) and a button keeps whether it can be pressed.
void ControllerState(const ui::Widget& element, std::string& state) {
  switch (element.kind()) {
    case ui::WidgetKind::Image:
      state = "null";
      break;
    case ui::WidgetKind::Button:
      state = FlagText(static_cast<const ui::Button&>(element).interactable);
      break;
    default:
      PlayerState(element, state);
  }
}

void RestoreShown(ui::Widget& element, const std::string& state) {
  if (state == "True" || state == "False") element.SetActive(state == "True");
}

}  // namespace

// Membership and order are part of the slot format: slots already written read their states by
// position, so an element is only ever added at the end. The phase panels first, then the texts
// the phases compose, the night player's pictures and the choice buttons.
const std::vector<const char*>& SavedControllerElementNames() {
  static const std::vector<const char*> names = {
      // Panels: which phase is on screen.
      "startUp", "changeCommonWord", "playerMeeting", "confirmation", "showRole", "dayStart", "timer",
      "writeWords", "voting", "accusation", "voteSummary", "nightGuess", "nightGuessCultResponse",
      "saneFunnySwap", "cultistsGuessSummary", "nextDayStarts", "nextDayStarted", "suddenDeath",
      "gameSummary",
      // Labels: the common words and the texts of the panels.
      "commonWordText", "machineCommonWord", "commonWordOtherText", "dayStartHeaderText",
      "writeWordsHeaderText", "dayVotingText", "voteSummaryText", "nightGuessText",
      "nightGuessCultResponseText", "currentPlayerTeamInfo1", "currentPlayerTeamInfo2",
      "currentPlayerTeamInfo3", "cultistsGuessResultText", "saneFunnySwapText", "wildsAttemptSummaryText",
      "nextDayStartsText", "nextDayStartedText", "suddenDeathText", "matchResultText",
      "playerMeetingAvatarNameText", "playerMeetingAvatarInitial", "showRoleAvatarNameText",
      "showRoleAvatarInitial", "avatarConfirmButtonText", "holdToSeeRoleButtonText",
      "nightGuessGuessButtonText", "nightGuessSubmitButtonText", "cultistsGuessResultButtonText",
      "saneFunnySwapOkButtonText",
      // Images: the night player's photo.
      "playerMeetingAvatar", "showRoleAvatar",
      // Buttons: the choices that can be confirmed.
      "killPlayerButton", "accuseButton", "nightGuessGuessButton", "nightGuessSubmitButton",
      "nightGuessNoIdeaButton", "cultistsGuessResultButton", "saneFunnySwapOkButton"};
  return names;
}

SaveLoad::SaveLoad(GameplayManager& manager) : gameplayManager(&manager) {}

void SaveLoad::Start() { loadGame = app().FindAs<roster::LoadGame>(roster::LoadGame::kObjectName); }

bool SaveLoad::SaveData(bool autosave) {
  if (!autosave) return Write(false);
  if (autosaveDue_) return true;
  autosaveDue_ = true;
  app().AtFrameEnd([this] { WriteDueAutosave(); });
  return true;
}

void SaveLoad::WriteDueAutosave() {
  if (!std::exchange(autosaveDue_, false)) return;
  Write(true);
}

bool SaveLoad::Write(bool autosave) {
  const char* file = roster::SlotFile(autosave);
  if (app().Get<services::Storage>().Write(file, roster::WriteSlot(Capture()))) return true;
  Log(std::string("cannot write ") + file);
  return false;
}

// Fills the slot kept from the last capture: a game saves about once a frame, and its strings
// then need no new storage.
const roster::Slot& SaveLoad::Capture() {
  roster::Slot& slot = captured_;
  const GameplayManager& g = *gameplayManager;
  const rules::GameState& game = g.state();
  slot.players.resize(g.players.size());
  for (std::size_t i = 0; i < slot.players.size(); ++i) {
    CaptureRecord(roster::PlayerFields(), game.players[i], slot.players[i], game,
                  {g.players[i]->uiElements, PlayerState, {}});
  }
  CaptureRecord(roster::ControllerFields(), game, slot.gameplayManager, game,
                {g.uiElements, ControllerState, {}});
  return slot;
}

std::optional<roster::Slot> SaveLoad::ReadChosenSlot(std::string& refusal) {
  const char* file = roster::SlotFile(loadGame && loadGame->autosave);
  const auto text = app().Get<services::Storage>().Read(file);
  if (!text) {
    Log(std::string(file) + ": there is no saved game to load");
    refusal = "loadMissingString";
    return std::nullopt;
  }
  roster::SlotRead read = roster::ReadSlot(*text);
  if (read.slot) read.error = Implausible(*read.slot);
  if (!read.error.empty()) {
    Log(std::string(file) + " cannot be loaded: " + read.error);
    refusal = "loadDamagedString";
    return std::nullopt;
  }
  if (std::string mismatch = Mismatch(*read.slot); !mismatch.empty()) {
    Log(std::string(file) + " was saved at another table: " + mismatch);
    refusal = "loadOtherPlayersString";
    return std::nullopt;
  }
  return std::move(read.slot);
}

// The slot's reader keeps every number in the range a game can reach; what is left is how the
// numbers fit the slot's own table: a turn is a place in the night order.
std::string SaveLoad::Implausible(const roster::Slot& slot) const {
  static_assert(roster::kSlotSeats == rules::kSeats && roster::kSlotTeams == rules::kMaximumTeams,
                "the slot's ranges are the table's");
  const SlotController& c = slot.gameplayManager;
  if (static_cast<int>(slot.players.size()) < rules::MinimumPlayers(1)) {
    return std::to_string(slot.players.size()) + " players are too few for a game";
  }
  if (c.playerTurn > static_cast<int>(slot.players.size())) {
    return "the turn " + std::to_string(c.playerTurn) + " lies outside the table";
  }
  return {};
}

// Records are matched by position, so the slot must name the seated players in seating order.
std::string SaveLoad::Mismatch(const roster::Slot& slot) const {
  const std::vector<Player*>& seated = gameplayManager->players;
  if (slot.players.size() != seated.size()) {
    return "it holds " + std::to_string(slot.players.size()) + " players, " + std::to_string(seated.size()) +
           " are seated";
  }
  for (std::size_t i = 0; i < seated.size(); ++i) {
    const std::string& name = seated[i]->state().playerName;
    if (slot.players[i].playerName != name) {
      return "place " + std::to_string(i + 1) + " is " + slot.players[i].playerName + " in the slot and " +
             name + " at the table";
    }
  }
  return {};
}

void SaveLoad::LoadData(const roster::Slot& slot) {
  for (std::size_t i = 0; i < slot.players.size(); ++i)
    ApplyPlayer(*gameplayManager->players[i], slot.players[i]);
  ApplyController(slot.gameplayManager);
  RestorePhase(slot.gameplayManager);
  RestoreWords();
  RestoreTeamRecognition();
  RestoreFunniestCount();
  ShowChoiceMarkers();
  gameplayManager->SetCommonWordPreview();
  Log(std::string("loaded ") + roster::SlotFile(loadGame && loadGame->autosave));
}

void SaveLoad::ApplyPlayer(Player& player, const SlotPlayer& saved) {
  const auto restoreElements = [&player](const std::vector<std::string>& states) {
    const std::size_t kept = std::min(player.uiElements.size(), states.size());
    for (std::size_t k = 0; k < kept; ++k) {
      ui::Widget& element = *player.uiElements[k];
      const std::string& state = states[k];
      if (element.kind() == ui::WidgetKind::Panel) RestoreShown(element, state);
      if (element.kind() == ui::WidgetKind::Label) static_cast<ui::Label&>(element).text = state;
      if (element.kind() == ui::WidgetKind::Image && (state == "Green" || state == "Red")) {
        element.color = state == "Green" ? player.green : player.red;
      }
    }
  };
  RestoreRecord(roster::PlayerFields(), saved, player.state(), gameplayManager->state(),
                {player.uiElements, PlayerState, restoreElements});
}

// The words the players wrote are not in the slot, but their word plates are: the first word
// stands before the line break and the second after it, however the plate was composed. While the
// words are being written the plates ask for words instead; a game saved then goes on writing, with
// the words written so far lost and the finalize button to end it.
void SaveLoad::RestoreWords() {
  GameplayManager& g = *gameplayManager;
  if (g.state().writeWordsBool()) return;
  for (Player* player : g.players) RestoreWords(*player);
}

bool SaveLoad::Shown(std::string_view panel) const {
  const std::vector<ui::Widget*>& elements = gameplayManager->uiElements;
  return std::any_of(elements.begin(), elements.end(), [&](const ui::Widget* element) {
    return element->name() == panel && element->activeSelf;
  });
}

// The slot keeps the flags the phase gives and the panels on screen, which together tell the phase;
// it is restored as it was, not moved to. A flag the slot does not hold keeps the value a game
// that has just started has.
void SaveLoad::RestorePhase(const SlotController& saved) {
  rules::GameState& game = gameplayManager->state();
  using rules::Phase;
  const bool day = saved.day.value_or(true);
  game.endgameByDay = day;
  if (saved.suddenDeathBool.value_or(false)) {
    game.phase = Phase::SuddenDeath;
  } else if (Shown("gameSummary")) {
    game.phase = Phase::Summary;
  } else if (!day) {
    game.phase = Shown("nextDayStarts") || Shown("cultistsGuessSummary") ? Phase::NightReport : Phase::Night;
  } else if (saved.killPlayers.value_or(false)) {
    game.phase = Shown("accusation")    ? Phase::Accusation
                 : Shown("voteSummary") ? Phase::VoteSummary
                                        : Phase::DayVote;
  } else if (Shown("timer")) {
    game.phase = Phase::DayWords;
  } else if (Shown("dayStart")) {
    game.phase = Phase::Morning;
  } else {
    game.phase = Shown("playerMeeting") ? Phase::Meeting : Phase::CommonWord;
  }
}

void SaveLoad::RestoreWords(Player& player) {
  if (!player.wordsText) return;
  const std::string& plate = player.wordsText->text;
  const std::size_t lineBreak = plate.find('\n');
  player.state().firstWord = plate.substr(0, lineBreak);
  player.state().secondWord = lineBreak == std::string::npos ? "" : plate.substr(lineBreak + 1);
}

void SaveLoad::ApplyController(const SlotController& saved) {
  GameplayManager& g = *gameplayManager;
  rules::GameState& game = g.state();
  // The turn comes before the interface in the table, so the night player's pictures are known.
  const auto restoreElements = [&g, &game](const std::vector<std::string>& states) {
    const bool nightPlayer = game.playerTurn < static_cast<int>(g.nightOrder.size());
    const std::size_t kept = std::min(g.uiElements.size(), states.size());
    for (std::size_t i = 0; i < kept; ++i) {
      ui::Widget& element = *g.uiElements[i];
      const std::string& state = states[i];
      switch (element.kind()) {
        case ui::WidgetKind::Panel:
          RestoreShown(element, state);
          break;
        case ui::WidgetKind::Label:
          static_cast<ui::Label&>(element).text = state;
          break;
        case ui::WidgetKind::Image:
          if (nightPlayer) {
            static_cast<ui::Image&>(element).picture =
                g.nightOrder[static_cast<std::size_t>(game.playerTurn)]->photo();
          }
          break;
        case ui::WidgetKind::Button:
          if (state == "True" || state == "False")
            static_cast<ui::Button&>(element).interactable = state == "True";
          break;
        default:
          break;
      }
    }
  };
  RestoreRecord(roster::ControllerFields(), saved, game, game,
                {g.uiElements, ControllerState, restoreElements});
}

// A team's recognition value is not in the slot; it follows from its members' flags, so that a
// pair that had recognised each other can still kill after a load. The teams are the saved
// game's, whatever the setup's selector offers now.
void SaveLoad::RestoreTeamRecognition() {
  rules::GameState& game = gameplayManager->state();
  int teams = 0;
  for (const rules::PlayerState& player : game.players) teams = std::max(teams, player.cultNumber);
  game.options.numberOfCults = teams;
  game.cultistsGuesses.assign(static_cast<std::size_t>(teams), 0.0f);
  for (const rules::PlayerState& player : game.players) {
    if (player.cultNumber >= 1 && player.partnerGuessed) {
      game.cultistsGuesses[static_cast<std::size_t>(player.cultNumber - 1)] += 0.5f;
    }
  }
}

// The funniest count is not in the slot, but every SANE player's confirmed picks are, each night's
// after the last. Until the count restarts at the end of the second day's vote they are all the
// first night's, so the count, and the funniest player it names, are the live game's; later the
// nights' picks can no longer be told apart and the count starts afresh.
void SaveLoad::RestoreFunniestCount() {
  rules::GameState& game = gameplayManager->state();
  if (game.dayNum > 2 || (game.dayNum == 2 && !game.day())) return;
  for (const rules::PlayerState& picker : game.players) {
    for (rules::PlayerIndex picked : picker.cultGuesses) ++game.at(picked).timesGuessed;
  }
}

// The token markers are images whose colour, not visibility, the element list keeps; they follow
// from the restored flags: the dead covered in blue and marked shocked, the open night choice and
// the handshake offers.
void SaveLoad::ShowChoiceMarkers() {
  const GameplayManager& g = *gameplayManager;
  const rules::GameState& game = g.state();
  const bool turn = game.playerTurn < static_cast<int>(g.nightOrder.size());
  const bool saneChooses =
      turn && g.nightOrder[static_cast<std::size_t>(game.playerTurn)]->state().goodOrientation;
  for (Player* player : g.players) {
    const rules::PlayerState& p = player->state();
    if (player->cover && !p.alive) {
      player->cover->SetActive(true);
      player->cover->color = g.blue;
    }
    if (player->shocked) player->shocked->SetActive(!p.alive);
    if (player->select) player->select->SetActive(game.markForKill && p.marked3);
    if (player->clown) player->clown->SetActive(game.nightGuessBool && saneChooses && p.cultGuess);
    const bool guessMark = game.nightGuessBool && !saneChooses && p.cultGuess;
    if (player->handshake)
      player->handshake->SetActive(guessMark || (game.suddenDeathBool() && p.suddenDeath));
  }
}

void SaveLoad::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("gameplayManager", gameplayManager).Add("loadGame", loadGame);
}

}  // namespace ww::local_game
