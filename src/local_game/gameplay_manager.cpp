// The controller's widgets and handlers, its life in the scene, and its per-frame and per-step work.
#include "local_game/gameplay_manager.h"

#include <algorithm>
#include <cmath>

#include "local_game/accusation_items.h"
#include "local_game/endgame_screen.h"
#include "local_game/gameplay_day.h"
#include "local_game/gameplay_screens.h"
#include "local_game/night_screens.h"
#include "local_game/save_load.h"
#include "local_game/saved_fields.h"
#include "local_game/seating_table.h"
#include "platform/core/app.h"
#include "platform/services/device.h"
#include "platform/ui/widgets.h"

namespace ww::local_game {
namespace {

// Keeps the order of the names. Pointers are used because a vector cannot hold references; the
// canvas's widgets are not owned here.
std::vector<ui::Button*> Buttons(ui::Canvas& canvas, std::initializer_list<const char*> names) {
  std::vector<ui::Button*> buttons;
  for (const char* name : names) buttons.push_back(&canvas.Require<ui::Button>(name));
  return buttons;
}

// Never returns an empty list: a name that no widget carries throws, so a misspelt name shows up
// at once instead of leaving a button that does nothing.
std::vector<ui::Widget*> AllNamed(ui::Canvas& canvas, const char* name) {
  auto all = canvas.FindAll(name);
  if (all.empty()) throw std::runtime_error(std::string("missing widget '") + name + "'");
  return all;
}

}  // namespace

// Serves both as an accessor and as a check: the screens' constructors call it just for the throw,
// so that later relabelling cannot fail halfway through a game.
ui::Label& CaptionOf(ui::Button& button) {
  if (ui::Label* label = ui::ChildLabel(button)) return *label;
  throw std::runtime_error("button '" + button.name() + "' has no caption");
}

// Members are bound by widget name, usually the same as their own. The exceptions are
// commonWordPlate, bound to "commonWord", saveGameButton, bound to "SaveGameButton",
// showHideSceneObjects, which takes every widget named "sceneCover", and pickPlayerButtons, which
// gathers four buttons. Renaming a widget on the canvas means changing its string here.
GameplayManager::Screens::Screens(ui::Canvas& c)
    : startUp(c.Require<ui::Widget>("startUp")),
      startUpText(c.Require<ui::Label>("startUpText")),
      numberOfCultsDropdown(c.Require<ui::Dropdown>("numberOfCultsDropdown")),
      difficultyDropdown(c.Require<ui::Dropdown>("difficultyDropdown")),
      commonWordDropdown(c.Require<ui::Dropdown>("commonWordDropdown")),
      funniestPlayerPowerDropdown(c.Require<ui::Dropdown>("funniestPlayerPowerDropdown")),
      cultistsCanKillThemselvesToggle(c.Require<ui::Toggle>("cultistsCanKillThemselvesToggle")),
      languageSelector(c.Require<ui::Dropdown>("languageSelector")),
      letsGoButton(c.Require<ui::Button>("letsGoButton")),
      wordListTooShortText(c.Require<ui::Label>("wordListTooShortText")),
      changeCommonWord(c.Require<ui::Widget>("changeCommonWord")),
      oneCommonWord(c.Require<ui::Widget>("oneCommonWord")),
      twoCommonWords(c.Require<ui::Widget>("twoCommonWords")),
      onlyOneCommonWord(c.Require<ui::Label>("onlyOneCommonWord")),
      commonWord1(c.Require<ui::Label>("commonWord1")),
      commonWord2(c.Require<ui::Label>("commonWord2")),
      commonWordText(c.Require<ui::Label>("commonWordText")),
      commonWordPlate(c.Require<ui::Widget>("commonWord")),
      machineCommonWord(c.Require<ui::Label>("machineCommonWord")),
      commonWordOtherText(c.Require<ui::Label>("commonWordOtherText")),
      commonWordContent(c.Require<ui::Widget>("commonWordContent")),
      playerMeeting(c.Require<ui::Widget>("playerMeeting")),
      playerMeetingBackground(c.Require<ui::Image>("playerMeetingBackground")),
      playerMeetingAvatar(c.Require<ui::Image>("playerMeetingAvatar")),
      playerMeetingAvatarInitial(c.Require<ui::Label>("playerMeetingAvatarInitial")),
      playerMeetingAvatarNameText(c.Require<ui::Label>("playerMeetingAvatarNameText")),
      confirmation(c.Require<ui::Widget>("confirmation")),
      avatarConfirmButtonText(c.Require<ui::Label>("avatarConfirmButtonText")),
      handTheDeviceText(c.Require<ui::Label>("handTheDeviceText")),
      meetingNight(c.Require<ui::Widget>("meetingNight")),
      nightHeaderText(c.Require<ui::Label>("nightHeaderText")),
      showRole(c.Require<ui::Widget>("showRole")),
      showRoleAvatar(c.Require<ui::Image>("showRoleAvatar")),
      showRoleAvatarInitial(c.Require<ui::Label>("showRoleAvatarInitial")),
      showRoleAvatarNameText(c.Require<ui::Label>("showRoleAvatarNameText")),
      showRoleButton(c.Require<ui::Button>("showRoleButton")),
      showRoleButtonBackground(c.Require<ui::Widget>("showRoleButtonBackground")),
      holdToSeeRoleButtonText(c.Require<ui::Label>("holdToSeeRoleButtonText")),
      roleDescription(c.Require<ui::Label>("roleDescription")),
      roleDescriptionText(c.Require<ui::Label>("roleDescriptionText")),
      teamText(c.Require<ui::Label>("teamText")),
      okButton(c.Require<ui::Button>("okButton")),
      dayStart(c.Require<ui::Widget>("dayStart")),
      sanesDescriptionText(c.Require<ui::Label>("sanesDescriptionText")),
      rulesText(c.Require<ui::Label>("rulesText")),
      timer(c.Require<ui::Widget>("timer")),
      nightGuess(c.Require<ui::Widget>("nightGuess")),
      cultistsGuessSummary(c.Require<ui::Widget>("cultistsGuessSummary")),
      nextDayStarts(c.Require<ui::Widget>("nextDayStarts")),
      pickPlayerButtons(Buttons(c, {"nightGuessGuessButton", "nightGuessSubmitButton",
                                    "cultistsGuessResultButton", "saneFunnySwapOkButton"})),
      saneFunnySwapText(c.Require<ui::Label>("saneFunnySwapText")),
      popup(c.Require<ui::Widget>("popup")),
      popupHeader(c.Require<ui::Label>("popupHeader")),
      popupContent(c.Require<ui::Label>("popupContent")),
      exitConfirmation(c.Require<ui::Widget>("exitConfirmation")),
      loadOptions(c.Require<ui::Widget>("loadOptions")),
      saveGameButton(c.Require<ui::Button>("SaveGameButton")),
      saveDoneText(c.Require<ui::Label>("saveDoneText")),
      zoomWordsButton(c.Require<ui::Button>("zoomWordsButton")),
      sceneViewButton(c.Require<ui::Button>("sceneViewButton")),
      normalViewButton(c.Require<ui::Button>("normalViewButton")),
      zoomWordsButtonOverlay(c.Require<ui::Widget>("zoomWordsButtonOverlay")),
      sceneViewButtonOverlay(c.Require<ui::Widget>("sceneViewButtonOverlay")),
      normalViewButtonOverlay(c.Require<ui::Widget>("normalViewButtonOverlay")),
      magnified(c.Require<ui::Widget>("magnified")),
      table(c.Require<ui::Widget>("table")),
      showHideSceneObjects(AllNamed(c, "sceneCover")),
      batteryIcon(c.Require<ui::Widget>("batteryIcon")),
      batteryFill(c.Require<ui::Image>("batteryFill")),
      batteryPercentage(c.Require<ui::Label>("batteryPercentage")) {
  // Checks the captions of the four buttons now, as their labels are looked up through CaptionOf,
  // which throws for a button without one.
  for (ui::Button* button : pickPlayerButtons) CaptionOf(*button);
}

// Binds the widgets and handlers only. The text table, the seating table and the saves are looked
// up in Start, so those pointers are still null here and Text returns an empty string until then.
GameplayManager::GameplayManager(ui::Canvas& canvas, std::filesystem::path soundFolder)
    : canvas_(canvas),
      screens_(std::make_unique<Screens>(canvas)),
      dayScreen_(std::make_unique<DayScreen>(canvas)),
      daySounds_(std::make_unique<DaySounds>()),
      night_(std::make_unique<NightScreens>(canvas)),
      endgame_(std::make_unique<EndgameScreen>(canvas)),
      soundFolder_(std::move(soundFolder)) {
  RequireAccusationTemplates(canvas);
  // The list keeps the order of the saved names; Reflect passes it on whole.
  for (const char* name : SavedControllerElementNames())
    uiElements.push_back(&canvas.Require<ui::Widget>(name));
  // Binding comes after the screens are built, since the handlers reach widgets through them.
  // BindOptionHandlers and BindHandlers append to the widgets' lists, so running either again
  // would make one press act twice.
  BindOptionHandlers();
  BindHandlers();
  BindDayHandlers();
  BindNightHandlers();
  BindEndgameHandlers();
}

// Defined here and not in the header, because the header only forward declares the screens and the
// accusation's types, and unique_ptr needs the complete type to delete its object.
GameplayManager::~GameplayManager() = default;

// The new value passed to each handler is dropped, as the option methods take no argument. The
// lambdas keep this controller's address, so it must outlive any change or click on these widgets.
void GameplayManager::BindOptionHandlers() {
  Screens& s = *screens_;
  s.numberOfCultsDropdown.onValueChanged.push_back([this](int) { NumberOfCults(); });
  s.difficultyDropdown.onValueChanged.push_back([this](int) { Difficulty(); });
  s.commonWordDropdown.onValueChanged.push_back([this](int) { CommonWordSettings(); });
  s.funniestPlayerPowerDropdown.onValueChanged.push_back([this](int) { FunniestPlayerPower(); });
  s.cultistsCanKillThemselvesToggle.onValueChanged.push_back([this](bool) { CultistsCanKillThemselves(); });
  s.languageSelector.onValueChanged.push_back([this](int) { ChangeLanguage(); });
  s.letsGoButton.onClick.push_back([this] { StartGame(); });
}

void GameplayManager::BindHandlers() {
  // Each entry pairs a widget name with a public method that takes nothing and returns nothing.
  // Names must match the canvas exactly, including case: "okButton" starts small where its
  // neighbours do not. A name without a widget, or one that belongs to something other than a
  // button, throws while the controller is being built.
  BindButtons({
      {"ChangeCommonWordOkButton", &GameplayManager::ChangeCommonWordOkButton},
      {"OnlyOneCommonWordChange", &GameplayManager::OnlyOneCommonWordChange},
      {"FirstCommonWordChange", &GameplayManager::FirstCommonWordChange},
      {"SecondCommonWordChange", &GameplayManager::SecondCommonWordChange},
      {"AvatarConfirmButton", &GameplayManager::AvatarConfirmButton},
      {"okButton", &GameplayManager::PlayerMeetingOkButton},
      {"QuitButton", &GameplayManager::QuitButton},
      {"RestartButton", &GameplayManager::RestartButton},
      {"ExitButton", &GameplayManager::ExitButton},
      {"CancelButton", &GameplayManager::CancelButton},
      {"LoadGameButton", &GameplayManager::LoadGameButton},
      {"LoadBackButton", &GameplayManager::LoadBackButton},
      {"LoadSaveButton", &GameplayManager::LoadSaveButton},
      {"LoadAutosaveButton", &GameplayManager::LoadAutosaveButton},
      {"SaveGameButton", &GameplayManager::SaveGameButton},
      {"PlayersPopupButton", &GameplayManager::PlayersPopupButton},
      {"OptionsPopupButton", &GameplayManager::OptionsPopupButton},
      {"VotesPopupButton", &GameplayManager::VotesPopupButton},
      {"PunishedPopupButton", &GameplayManager::PunishedPopupButton},
      {"WordRulesPopupButton", &GameplayManager::WordRulesPopupButton},
      {"ExamplePopupButton", &GameplayManager::ExamplePopupButton},
      {"ClosePopupButton", &GameplayManager::ClosePopupButton},
      {"normalViewButton", &GameplayManager::NormalViewButton},
      {"zoomWordsButton", &GameplayManager::Magnifier},
      {"sceneViewButton", &GameplayManager::ShowHide3dSceneButton},
  });
}

// A button that stands on several panels (every quit button) does the same on each.
void GameplayManager::BindButtons(std::initializer_list<ButtonHandler> handlers) {
  for (const auto& [name, method] : handlers) {
    // With three panels that each hold a "QuitButton", this loop runs three times and appends the
    // same handler to each.
    for (ui::Widget* widget : AllNamed(canvas_, name)) {
      auto* button = dynamic_cast<ui::Button*>(widget);
      if (!button) throw std::runtime_error(std::string("widget '") + name + "' is not a button");
      // The method pointer is copied into the lambda. The table in BindHandlers is gone once
      // binding returns, so a reference to its entry would dangle by the first click.
      button->onClick.push_back([this, handler = method] { (this->*handler)(); });
    }
  }
}

// Looks up the objects this controller works with and starts its sequences. The text table comes
// first because Text reads through it. The seating table and the saves may be missing: that is
// logged, and the start continues.
void GameplayManager::Start() {
  localization_ = app().FindAs<text::Localization>(text::Localization::kObjectName);
  // The cast gives null both when nothing has this name and when the object found is not a
  // SeatingTable, so one test covers both cases.
  seating_ = dynamic_cast<SeatingTable*>(app().Find("PlayersToSpawn"));
  if (!seating_) Log("no seating table; players cannot be seated");
  saveLoad_ = app().FindAs<SaveLoad>(SaveLoad::kObjectName);
  if (!saveLoad_) Log("no SaveLoad; games are not saved");
  app().Get<services::Device>().SetKeepAwake(true);
  StartSequence(BatterySequence());
  ReadDictionaryChoice();
  StartSequence(StartUpSequence());
  LoadDaySounds();
  // Both sceneView and magnifiedBool start false, so the normal view is the one to mark.
  MarkView(&screens_->normalViewButtonOverlay);
  // The option and its toggle are set together, so that the setup screen shows what the rules will
  // use.
  state_.options.cultistsCanKillThemselves = true;
  screens_->cultistsCanKillThemselvesToggle.isOn = true;
}

void GameplayManager::OnDestroy() {
  // Start takes the device service for granted, but at the end of the scene it may be absent, in
  // which case there is nothing to switch back.
  if (auto* device = app().services().Find<services::Device>()) device->SetKeepAwake(false);
}

void GameplayManager::Update() {
  // The exchange takes the refused move and clears it in one step, so it is logged once and not
  // again on every frame. The pair holds the phase the game was in and the phase asked for.
  if (const auto refused = std::exchange(state_.refusedMove, std::nullopt)) {
    Log("the game cannot go from " + std::string(rules::PhaseName(refused->first)) + " to " +
        std::string(rules::PhaseName(refused->second)));
  }
  const Screens& s = *screens_;
  // Worked out afresh on every frame, so the code that opens or closes the timer or the word
  // choice need not touch the button. Either of them being visible is enough to disable it.
  s.zoomWordsButton.interactable = !s.timer.ActiveInHierarchy() && !s.changeCommonWord.ActiveInHierarchy();
}

// Both countdowns and both keyboards are polled here, on the fixed step, so a finished word entry
// is noticed on the next step and not through a callback.
void GameplayManager::FixedUpdate() {
  CountDownWords();
  CountDownAccusation();
  CompleteWordEntry();
  // Any status other than Visible counts as finished, however the keyboard was closed. The test
  // would pass again on the next step for as long as this handle is kept.
  if (changeCommonWordKeyboard &&
      changeCommonWordKeyboard->status != services::KeyboardHandle::Status::Visible) {
    CompleteCommonWordEdit();
  }
}

// Checks before it waits, so the level is right from the start: the checks fall at about 0, 5 and
// 10 seconds. The loop has no end of its own and runs until the sequence is stopped.
core::Sequence GameplayManager::BatterySequence() {
  while (true) {
    CheckBatteryLevel();
    co_await core::RealSeconds(kBatteryInterval);
  }
}

// Valid indexes run from 0 to the number of players less one: with four seated, 0 to 3 give a
// player, while -1 and 4 give null.
Player* GameplayManager::PlayerAt(rules::PlayerIndex player) const {
  if (player < 0 || player >= static_cast<int>(players.size())) return nullptr;
  return players[static_cast<std::size_t>(player)];
}

// Gives one entry for each index, in the same order, with null where no player sits, so the result
// is as long as the input.
std::vector<const Player*> GameplayManager::PlayersAt(const std::vector<rules::PlayerIndex>& indexes) const {
  std::vector<const Player*> records;
  for (rules::PlayerIndex player : indexes) records.push_back(PlayerAt(player));
  return records;
}

// Compares addresses, not names, so two players who share a name are still told apart. It is the
// inverse of PlayerAt for seated players.
rules::PlayerIndex GameplayManager::IndexOf(const Player* player) const {
  const auto at = std::find(players.begin(), players.end(), player);
  return at == players.end() ? rules::kNobody : static_cast<rules::PlayerIndex>(at - players.begin());
}

// players and state_.players run in parallel: the same index means the same person in both, and
// every index in the rules relies on that. The new seat is filled from the token's present record
// and goes to the end of both lists. Growing the state's list can move its records in memory,
// hence the rebinding.
void GameplayManager::SeatPlayer(Player& player) {
  players.push_back(&player);
  state_.players.push_back(player.state());
  BindPlayerStates();
}

void GameplayManager::UnseatPlayer(Player& player) {
  const rules::PlayerIndex index = IndexOf(&player);
  // A token that has no seat is left alone, so unseating twice does no harm.
  if (index == rules::kNobody) return;
  // The token must let go of its record before the record is erased, or it would go on looking at
  // a place that now belongs to someone else or to nobody.
  player.DetachState();
  // Erasing closes the gap in both lists: with four players, removing index 1 turns 2 and 3 into 1
  // and 2. An index taken before this call may therefore name another player after it.
  players.erase(players.begin() + index);
  state_.players.erase(state_.players.begin() + index);
  BindPlayerStates();
}

// Seating moves the game state's records: every seated player looks at his place again.
void GameplayManager::BindPlayerStates() {
  // Relies on the state holding a record for each token, so it may run only after both lists have
  // been changed.
  for (std::size_t i = 0; i < players.size(); ++i) players[i]->BindState(state_.players[i]);
}

// The records of the game state's night order, for the screens that go round the table.
void GameplayManager::ViewNightOrder() {
  // Rebuilt as a whole, so it must run again whenever the state's order changes. The endgame's
  // loops use the entries without a null test, which means the order may hold only seated players.
  nightOrder.clear();
  for (rules::PlayerIndex player : state_.nightOrder) nightOrder.push_back(PlayerAt(player));
}

const std::string& GameplayManager::Text(std::string_view field) const {
  // The method returns a reference, so the fallback has to outlive the call; a temporary would be
  // gone by the time the caller read it.
  static const std::string kEmpty;
  return localization_ ? localization_->Text(field) : kEmpty;
}

// Publishes the fields under fixed names, gathered from the rules' state and from the screens' own
// members. The base class adds its fields first.
void GameplayManager::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  // The state refers to players by index, so the lambda turns each index into its token, or null
  // for nobody.
  ReflectRecord(
      fields, roster::ControllerFields(), state_,
      [this](rules::PlayerIndex player) { return PlayerAt(player); }, uiElements);
  // The names are strings of their own, so renaming a member does not change them. Players kept as
  // indexes go out through PlayerAt or PlayersAt. Of an open keyboard only its presence is given,
  // plus the typed text for the common word, which falls back to an empty string without a
  // keyboard.
  fields.Add("numberOfCults", state_.options.numberOfCults)
      .Add("numberOfMinimumPlayers", state_.options.numberOfMinimumPlayers)
      .Add("difficulty", state_.options.difficulty)
      .Add("sameCommonWord", state_.options.sameCommonWord)
      .Add("funniestPlayerPower", state_.options.funniestPlayerPower)
      .Add("cultistsCanKillThemselves", state_.options.cultistsCanKillThemselves)
      .Add("languageNum", languageNum)
      .Add("players", players)
      .Add("nightOrder", nightOrder)
      .Add("phase", rules::PhaseName(state_.phase))
      .Add("movePlayers", state_.movePlayers())
      .Add("writeWordsBool", state_.writeWordsBool())
      .Add("funnySwap", state_.funnySwap)
      .Add("handshake", state_.handshake)
      .Add("panic", state_.panic)
      .Add("cantKill", state_.cantKill)
      .Add("gameEnded", state_.gameEnded)
      .Add("secretWords", state_.secretWords)
      .Add("badOrientations", state_.badOrientations)
      .Add("goodOrientations", state_.goodOrientations)
      .Add("cultistsGuesses", state_.cultistsGuesses)
      .Add("playersKilledByCultists", PlayersAt(state_.playersKilledByCultists))
      .Add("playersKilledNames", state_.playersKilledNames)
      .Add("funniestPlayer", PlayerAt(state_.funniestPlayer))
      .Add("firstCommonWord", state_.firstCommonWord)
      .Add("secondCommonWord", state_.secondCommonWord)
      .Add("failedAccusations", state_.failedAccusations)
      .Add("votesNeeded", state_.votesNeeded)
      .Add("accusedPlayer", accusedPlayer)
      .Add("accusedPlayerVotes", state_.accusedPlayerVotes)
      .Add("accusedPlayerTimer", accusedPlayerTimer)
      .Add("accusedPlayerTime", accusedPlayerTime)
      .Add("playerStartedAccusation", PlayerAt(state_.playerStartedAccusation))
      .Add("accuse", accuse)
      .Add("time", time)
      .Add("timerActive", timerActive)
      .Add("keyboard", keyboard != nullptr)
      .Add("sound", sound.get())
      .Add("tenSecondsSource", tenSecondsSource.get())
      .Add("firstHandshakePlayer", PlayerAt(state_.firstHandshakePlayer))
      .Add("secondHandshakePlayer", PlayerAt(state_.secondHandshakePlayer))
      .Add("skipRoleScreen", skipRoleScreen)
      .Add("green", green)
      .Add("red", red)
      .Add("blue", blue)
      .Add("words", state_.words)
      .Add("playerNums", state_.playerNums)
      .Add("badPlayers", state_.badPlayers)
      .Add("changeCommonWordKeyboard", changeCommonWordKeyboard != nullptr)
      .Add("changeCommonWordKeyboardText", changeCommonWordKeyboard ? changeCommonWordKeyboard->text : "")
      .Add("firstCommonWordEdit", firstCommonWordEdit)
      .Add("sceneView", sceneView)
      .Add("magnifiedBool", magnifiedBool);
}

}  // namespace ww::local_game
