// Saving the local game to a slot and restoring it: the live objects to the slot's records and
// back, the interface states of the controller's and the players' element lists, and the checks
// that keep a slot from being half applied.
#include "local_game/save_load.h"

#include <algorithm>
#include <utility>

#include "local_game/gameplay_manager.h"
#include "local_game/player.h"
#include "local_game/rules.h"
#include "platform/core/app.h"
#include "platform/services/storage.h"

namespace ww::local_game {
namespace {

using roster::SlotController;
using roster::SlotFlag;
using roster::SlotPlayer;

const char* FlagText(bool value) { return value ? "True" : "False"; }

void Restore(bool& field, const SlotFlag& saved) {
  if (saved) field = *saved;
}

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

// Assignments into the lists a capture before left, so that their strings keep their storage.
void AssignNames(std::vector<std::string>& names, const std::vector<Player*>& players) {
  names.resize(players.size());
  for (std::size_t i = 0; i < players.size(); ++i) {
    if (players[i]) {
      names[i] = players[i]->playerName;
    } else {
      names[i].clear();
    }
  }
}

template <class State>
void AssignStates(std::vector<std::string>& states, const std::vector<ui::Widget*>& elements, State state) {
  states.resize(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) state(*elements[i], states[i]);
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
  slot.players.resize(gameplayManager->players.size());
  for (std::size_t i = 0; i < slot.players.size(); ++i) {
    const Player* p = gameplayManager->players[i];
    SlotPlayer& s = slot.players[i];
    s.playerName = p->playerName;
    s.orientation = p->orientation;
    s.cultNumber = p->cultNumber;
    s.goodOrientation = p->goodOrientation;
    s.alive = p->alive;
    s.cultGuess = p->cultGuess;
    s.markedForKill = p->markedForKill;
    s.cultsGuessed = p->cultsGuessed;
    s.suddenDeath = p->suddenDeath;
    s.partnerGuessed = p->partnerGuessed;
    if (p->playerMarkedForKill) {
      s.playerMarkedForKill = p->playerMarkedForKill->playerName;
    } else {
      s.playerMarkedForKill.clear();
    }
    s.marked = p->marked;
    s.marked2 = p->marked2;
    s.marked3 = p->marked3;
    s.markedByCultNum = p->markedByCultNum;
    s.skipPlayer = p->skipPlayer;
    AssignNames(s.partnerGuesses, p->partnerGuesses);
    AssignNames(s.cultGuesses, p->cultGuesses);
    AssignStates(s.ui, p->uiElements, PlayerState);
  }
  const GameplayManager& g = *gameplayManager;
  SlotController& c = slot.gameplayManager;
  AssignNames(c.playersToKillFrom, g.playersToKillFrom);
  c.playerTurn = g.playerTurn;
  c.correctGuess = g.correctGuess;
  c.dayNum = g.dayNum;
  c.killPlayers = g.killPlayers;
  c.nightGuessBool = g.nightGuessBool;
  c.markForKill = g.markForKill;
  c.day = g.day;
  c.suddenDeathBool = g.suddenDeathBool;
  AssignStates(c.ui, g.uiElements, ControllerState);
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
  static_assert(roster::kSlotSeats == kSeats && roster::kSlotTeams == kMaximumTeams,
                "the slot's ranges are the table's");
  const SlotController& c = slot.gameplayManager;
  if (static_cast<int>(slot.players.size()) < MinimumPlayers(1)) {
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
    if (slot.players[i].playerName != seated[i]->playerName) {
      return "place " + std::to_string(i + 1) + " is " + slot.players[i].playerName + " in the slot and " +
             seated[i]->playerName + " at the table";
    }
  }
  return {};
}

void SaveLoad::LoadData(const roster::Slot& slot) {
  for (std::size_t i = 0; i < slot.players.size(); ++i)
    ApplyPlayer(*gameplayManager->players[i], slot.players[i]);
  ApplyController(slot.gameplayManager);
  RestoreWords();
  RestoreTeamRecognition();
  RestoreFunniestCount();
  ShowChoiceMarkers();
  gameplayManager->SetCommonWordPreview();
  Log(std::string("loaded ") + roster::SlotFile(loadGame && loadGame->autosave));
}

void SaveLoad::ApplyPlayer(Player& player, const SlotPlayer& saved) {
  player.playerName = saved.playerName;
  player.orientation = saved.orientation;
  player.cultNumber = saved.cultNumber;
  const std::pair<bool Player::*, SlotFlag SlotPlayer::*> flags[] = {
      {&Player::goodOrientation, &SlotPlayer::goodOrientation},
      {&Player::alive, &SlotPlayer::alive},
      {&Player::cultGuess, &SlotPlayer::cultGuess},
      {&Player::markedForKill, &SlotPlayer::markedForKill},
      {&Player::suddenDeath, &SlotPlayer::suddenDeath},
      {&Player::partnerGuessed, &SlotPlayer::partnerGuessed},
      {&Player::marked, &SlotPlayer::marked},
      {&Player::marked2, &SlotPlayer::marked2},
      {&Player::marked3, &SlotPlayer::marked3},
      {&Player::skipPlayer, &SlotPlayer::skipPlayer}};
  for (const auto& [field, flag] : flags) Restore(player.*field, saved.*flag);
  player.cultsGuessed.insert(player.cultsGuessed.end(), saved.cultsGuessed.begin(), saved.cultsGuessed.end());
  if (const auto victims = PlayersNamed(saved.playerMarkedForKill); !victims.empty()) {
    player.playerMarkedForKill = victims.front();
  }
  player.markedByCultNum = saved.markedByCultNum;
  for (const std::string& name : saved.partnerGuesses) {
    for (Player* guessed : PlayersNamed(name)) player.partnerGuesses.push_back(guessed);
  }
  for (const std::string& name : saved.cultGuesses) {
    for (Player* picked : PlayersNamed(name)) player.cultGuesses.push_back(picked);
  }
  const std::size_t states = std::min(player.uiElements.size(), saved.ui.size());
  for (std::size_t k = 0; k < states; ++k) {
    ui::Widget& element = *player.uiElements[k];
    const std::string& state = saved.ui[k];
    if (element.kind() == ui::WidgetKind::Panel) RestoreShown(element, state);
    if (element.kind() == ui::WidgetKind::Label) static_cast<ui::Label&>(element).text = state;
    if (element.kind() == ui::WidgetKind::Image && (state == "Green" || state == "Red")) {
      element.color = state == "Green" ? player.green : player.red;
    }
  }
}

// The words the players wrote are not in the slot, but their word plates are: the first word
// stands before the line break and the second after it, however the plate was composed. While the
// words are being written the plates ask for words instead; a game saved then goes on writing, with
// the words written so far lost and the finalize button to end it.
void SaveLoad::RestoreWords() {
  GameplayManager& g = *gameplayManager;
  g.writeWordsBool = std::any_of(g.uiElements.begin(), g.uiElements.end(), [](const ui::Widget* element) {
    return element->name() == "timer" && element->activeSelf;
  });
  if (g.writeWordsBool) return;
  for (Player* player : g.players) RestoreWords(*player);
}

void SaveLoad::RestoreWords(Player& player) {
  if (!player.wordsText) return;
  const std::string& plate = player.wordsText->text;
  const std::size_t lineBreak = plate.find('\n');
  player.firstWord = plate.substr(0, lineBreak);
  player.secondWord = lineBreak == std::string::npos ? "" : plate.substr(lineBreak + 1);
}

void SaveLoad::ApplyController(const SlotController& saved) {
  GameplayManager& g = *gameplayManager;
  g.playerTurn = saved.playerTurn;
  g.dayNum = saved.dayNum;
  const std::pair<bool GameplayManager::*, SlotFlag SlotController::*> flags[] = {
      {&GameplayManager::correctGuess, &SlotController::correctGuess},
      {&GameplayManager::killPlayers, &SlotController::killPlayers},
      {&GameplayManager::nightGuessBool, &SlotController::nightGuessBool},
      {&GameplayManager::markForKill, &SlotController::markForKill},
      {&GameplayManager::day, &SlotController::day},
      {&GameplayManager::suddenDeathBool, &SlotController::suddenDeathBool}};
  for (const auto& [field, flag] : flags) Restore(g.*field, saved.*flag);
  const bool nightPlayer = g.playerTurn < static_cast<int>(g.nightOrder.size());
  const std::size_t states = std::min(g.uiElements.size(), saved.ui.size());
  for (std::size_t i = 0; i < states; ++i) {
    ui::Widget& element = *g.uiElements[i];
    const std::string& state = saved.ui[i];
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
              g.nightOrder[static_cast<std::size_t>(g.playerTurn)]->photo();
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
}

// A team's recognition value is not in the slot; it follows from its members' flags, so that a
// pair that had recognised each other can still kill after a load. The teams are the saved
// game's, whatever the setup's selector offers now.
void SaveLoad::RestoreTeamRecognition() {
  GameplayManager& g = *gameplayManager;
  int teams = 0;
  for (const Player* player : g.players) teams = std::max(teams, player->cultNumber);
  g.numberOfCults = teams;
  g.cultistsGuesses.assign(static_cast<std::size_t>(teams), 0.0f);
  for (const Player* player : g.players) {
    if (player->cultNumber >= 1 && player->partnerGuessed) {
      g.cultistsGuesses[static_cast<std::size_t>(player->cultNumber - 1)] += 0.5f;
    }
  }
}

// The funniest count is not in the slot, but every SANE player's confirmed picks are, each night's
// after the last. Until the count restarts at the end of the second day's vote they are all the
// first night's, so the count, and the funniest player it names, are the live game's; later the
// nights' picks can no longer be told apart and the count starts afresh.
void SaveLoad::RestoreFunniestCount() {
  const GameplayManager& g = *gameplayManager;
  if (g.dayNum > 2 || (g.dayNum == 2 && !g.day)) return;
  for (const Player* picker : g.players) {
    for (Player* picked : picker->cultGuesses) ++picked->timesGuessed;
  }
}

// The token markers are images whose colour, not visibility, the element list keeps; they follow
// from the restored flags: the dead covered in blue and marked shocked, the open night choice and
// the handshake offers.
void SaveLoad::ShowChoiceMarkers() {
  const GameplayManager& g = *gameplayManager;
  const bool turn = g.playerTurn < static_cast<int>(g.nightOrder.size());
  const bool saneChooses = turn && g.nightOrder[static_cast<std::size_t>(g.playerTurn)]->goodOrientation;
  for (Player* player : g.players) {
    if (player->cover && !player->alive) {
      player->cover->SetActive(true);
      player->cover->color = g.blue;
    }
    if (player->shocked) player->shocked->SetActive(!player->alive);
    if (player->select) player->select->SetActive(g.markForKill && player->marked3);
    if (player->clown) player->clown->SetActive(g.nightGuessBool && saneChooses && player->cultGuess);
    const bool guessMark = g.nightGuessBool && !saneChooses && player->cultGuess;
    if (player->handshake)
      player->handshake->SetActive(guessMark || (g.suddenDeathBool && player->suddenDeath));
  }
}

std::vector<Player*> SaveLoad::PlayersNamed(const std::string& name) const {
  std::vector<Player*> named;
  for (Player* player : gameplayManager->players) {
    if (player->playerName == name) named.push_back(player);
  }
  return named;
}

void SaveLoad::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("gameplayManager", gameplayManager).Add("loadGame", loadGame);
}

}  // namespace ww::local_game
