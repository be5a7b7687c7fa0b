// The local game's controller, as the behaviour "GameplayManager": the options and their stored
// choices, the start-up of the screen, the start of a game, and the phases from seating through
// the common-word choice, the role meeting and the day with its vote.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "local_game/player.h"
#include "platform/core/behaviour.h"
#include "platform/services/audio.h"
#include "platform/services/keyboard.h"
#include "platform/ui/canvas.h"
#include "roster/load_game.h"
#include "roster/save_slot.h"
#include "rules/day_vote.h"
#include "rules/game_state.h"
#include "rules/night.h"
#include "rules/sudden_death.h"
#include "text/localization.h"

namespace ww::local_game {

class AccusedPlayer;
class AccuseVote;
class SaveLoad;
class SeatingTable;

class GameplayManager : public core::Behaviour, public text::StartUpTarget {
 public:
  static constexpr const char* kObjectName = "GameplayManager";
  static constexpr double kBatteryInterval = 5;
  // How long the note that the save button saved the game stays.
  static constexpr double kSaveDoneSeconds = 3;

  // The day's sounds are read from soundFolder.
  GameplayManager(ui::Canvas& canvas, std::filesystem::path soundFolder);
  ~GameplayManager() override;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void Reflect(core::Fields& fields) const override;

  // Option selectors.
  void NumberOfCults();
  void Difficulty();
  void CommonWordSettings();
  void FunniestPlayerPower();
  void CultistsCanKillThemselves();
  void ChangeLanguage();
  // Composes the setup screen's captions from the held strings; the text table calls it too.
  void SetStartUp() override;
  void ReadWords();

  // Seating.
  void SavePositions();
  void LoadPositions();
  // The start button serves only with enough players seated.
  void RefreshStartButton();

  // The start of a game: roles, words, the night order, then the common-word choice.
  void StartGame();
  void ChangeCommonWord();
  void SetWord();
  // Shows common words drawn for a new day; a draw that ran out leaves the old ones.
  void ShowNewCommonWords(const std::optional<std::vector<std::string>>& drawn);
  void OnlyOneCommonWordChange();
  void FirstCommonWordChange();
  void SecondCommonWordChange();
  void ChangeCommonWordOkButton();
  // Sizes the common-word plates to the word; a loaded game calls it once its state is back.
  void SetCommonWordPreview();

  // The pass-the-device meeting.
  void PlayerMeeting();
  void AvatarConfirmButton();
  void ShowRoleButton();
  void PlayerMeetingOkButton();

  // Menus, popups, views and the battery.
  void QuitButton();
  void RestartButton();
  void ExitButton();
  void CancelButton();
  void LoadGameButton();
  void LoadBackButton();
  void LoadSaveButton();
  void LoadAutosaveButton();
  void SaveGameButton();
  void PlayersPopupButton();
  void OptionsPopupButton();
  void VotesPopupButton();
  void PunishedPopupButton();
  void WordRulesPopupButton();
  void ExamplePopupButton();
  void ClosePopupButton();
  void NormalViewButton();
  void Magnifier();
  void ShowHide3dSceneButton();
  void CheckBatteryLevel();

  // The night: each player's choice and its buttons, the kills, the report and the morning.
  void NightGuessSubmitButton();
  void NightGuessNoIdeaButton();
  void PickFunnySwapPlayer();
  void NightGuessCultResponseButton();
  void NextDayStartsOkButton();
  void CultistsAttemptSummaryOkButton();

  // The start of day 2 and later days with words, which the morning hands over to.
  void StartLaterDay(const std::optional<std::vector<std::string>>& commonWords);

  // The day: the word timer and writing, the day vote with its shocks and accusations, and the
  // vote summary.
  void StartTimerButton();
  void SkipTimerButton();
  void WriteWordsNextButton();
  // A tap on a token while the words are written: the keyboard for that player's word.
  void WriteOrEditWord();
  // The shock buttons serve a selection of one or more, the accuse buttons exactly one.
  void SetVoteButtons(std::size_t selected);
  void KillPlayerButton();
  void AccusePlayerButton();
  void AccusePlayer(Player& player);
  void VoteForAccusedPlayer(Player& playerVoting);
  void SkipAccusationButton();
  void AccuseFalse();
  void EqualVotesButton();
  void VoteSummaryOkButton();

  // The endgame that the day vote and the morning hand over to.
  // With one player alive, his side wins.
  void LastPlayerSideWins();
  // With two players alive the two-player test follows at once; `afterShock` also makes every
  // token interactable again and covers the dead.
  void BeginSuddenDeath(bool afterShock);
  // Shows the game summary; `good` is true when the SANE side or nobody wins.
  void GameEnd(bool good);
  // The sudden death's two buttons: every later tap on a token offers a handshake, or panics.
  void Handshake();
  void Panic();
  // The sudden death's gestures on a token: its handshake offer, or its panic.
  void ToggleHandshake(Player& player);
  void PlayerPanics(Player& player);
  // What a new handshake offer or a panic decided.
  void DetermineWinner(const rules::Outcome& decided, bool afterPanic);
  // Every player's handshake offer is withdrawn.
  void WithdrawHandshakeOffers();

  // Saved games: writes the autosave slot, or the save slot when `autosave` is false.
  void SaveData(bool autosave);
  // A popup of two texts of the text table, named by their fields.
  void ShowPopup(const char* header, const char* content);

  // The game as the rules see it; the fields below are the screens' own.
  rules::GameState& state() { return state_; }
  const rules::GameState& state() const { return state_; }
  // The record of a player of the game state, or null for nobody.
  Player* PlayerAt(rules::PlayerIndex player) const;
  std::vector<const Player*> PlayersAt(const std::vector<rules::PlayerIndex>& indexes) const;
  // The player whose turn it is in a round of turns; none once the round is over.
  Player* NightPlayer() const;
  // The place of a record in the game state; kNobody for null or a token not seated.
  rules::PlayerIndex IndexOf(const Player* player) const;
  // A token takes its seat at the table, or leaves it; the game state follows the seating.
  void SeatPlayer(Player& player);
  void UnseatPlayer(Player& player);

  int languageNum = 0;
  std::vector<Player*> players;
  // The records of the game state's night order.
  std::vector<Player*> nightOrder;
  AccusedPlayer* accusedPlayer = nullptr;
  bool accusedPlayerTimer = false;
  float accusedPlayerTime = 0;
  bool accuse = false;
  float time = 0;
  bool timerActive = false;
  // The keyboard open for a player's word while the words are written.
  std::shared_ptr<services::KeyboardHandle> keyboard;
  // The timer's and the votes' sounds, and the accusation's ticking countdown.
  std::shared_ptr<services::AudioSource> sound;
  std::shared_ptr<services::AudioSource> tenSecondsSource;
  bool skipRoleScreen = false;
  ui::Color green{0, 1, 0, 153 / 255.0f};
  ui::Color red{1, 0, 0, 153 / 255.0f};
  ui::Color blue{39 / 255.0f, 162 / 255.0f, 159 / 255.0f, 1};

  std::shared_ptr<services::KeyboardHandle> changeCommonWordKeyboard;
  bool firstCommonWordEdit = false;

  // Views.
  bool sceneView = false;
  bool magnifiedBool = false;

  // The elements whose state a saved game keeps ("ui" to scripts; the name would hide the namespace).
  std::vector<ui::Widget*> uiElements;

 private:
  struct SetupScreen;
  struct CommonWordScreen;
  struct MeetingScreen;
  struct Screens;
  struct DayScreen;
  struct DaySounds;
  struct NightScreens;
  struct EndgameScreen;

  using ButtonHandler = std::pair<const char*, void (GameplayManager::*)()>;
  void BindHandlers();
  // Binds every button of each name, on whichever panel it stands, in the order given.
  void BindButtons(std::initializer_list<ButtonHandler> handlers);
  void BindOptionHandlers();
  void BindPlayerStates();
  void ViewNightOrder();
  core::Sequence StartUpSequence();
  core::Sequence BatterySequence();
  core::Sequence SkipNightRoles();
  void ReadOptions();
  void ReadDifficulty();
  void ReadDictionaryChoice();
  void ReadCommonWordAndPower();
  void WriteSelectorCaptions();
  void LabelNightButtons();
  // Shows the setup screen's warning while the word list cannot serve the chosen options.
  bool CheckWordList();
  bool AllPlayersSeated() const;
  // A saved game was asked for: its slot is checked, the game started without new common words
  // or an autosave, and the slot applied; a slot that cannot be loaded leaves a fresh setup.
  void StartLoadedGame();
  core::Sequence ApplySavedGame(roster::Slot slot);
  core::Sequence ShowSaveDone();
  void ResumeMeeting();
  void ResumeWriting();
  void ResumeOpenChoice();
  void ResumeNightChoice();
  void ResumeVoteSummary();
  void ResumeMagnifiedButtons();
  bool Loading() const;
  void ShowCommonWords(const std::string& first, const std::string& second);
  void CompleteCommonWordEdit();
  void OpenCommonWordKeyboard();
  void FillMeeting(const Player& player);
  void ShowMeetingTime();
  void PrepareRoleScreen(const Player& player);
  void EndRoleMeeting();
  std::string DayText() const;
  void CloseMagnifiedView();
  void ShowSceneObjects(bool shown);
  void MarkView(ui::Widget* active);
  const std::string& Text(std::string_view field) const;

  // The day's steps.
  void BindDayHandlers();
  void LoadDaySounds();
  void PlaySound(const std::shared_ptr<const services::AudioClip>& clip);
  void CountDownWords();
  void CompleteWordEntry();
  void ShowRevealedWords();
  void ShowShocked(const std::vector<Player*>& shocked);
  void EndShock(const rules::Shock& shock, std::size_t shocked);
  void SetTokensInteractable(bool interactable);
  void ClearSelection();
  void CloseMagnifiedViewForVote();
  void ShowDayStartOfLaterDay();
  // The accusation's steps.
  void ShowAccused(Player& accused);
  void AddVoteButtons(const Player& accused);
  void CountDownAccusation();
  void CloseAccusation();
  void ShowTopBar(bool shown);
  // The endgame's steps.
  void BindEndgameHandlers();
  void HidePhasePanels();
  void LabelActionButtons(const std::string& handshakeCaption, const std::string& panicCaption);
  void EndGameWith(rules::Result result, rules::PlayerIndex member);
  // The sudden death's panels; `begun` is what its beginning decided.
  void ShowSuddenDeath(bool afterShock, const rules::Outcome& begun);
  void ShowOutcome();
  void HideHandshakeMarkers();
  void ShowRoleAtSummary(Player& player);
  void AddFunniestLine();

  // The seams the ward fills in: its characters at the start of a game, and their waking up.
  void CreateCharacters();
  void StartWakeUpAnimation();
  // The night turns' choice and their end.
  void NightGuess();
  void EndNightTurns();
  void BindNightHandlers();
  void ShowNightConfirm(const Player& player);
  void SaneNightGuess();
  void WildNightGuess(Player& player, rules::NightChoice choice);
  void SubmitFunniestPick();
  void SubmitPartnerGuess(Player& player);
  void OpenFunnySwap();
  void ShowCultResponse(const std::string& text, bool choosingVictim);
  void OpenVictimChoice(const std::string& text);
  void ShowGuessResult(const Player& guesser, Player& guessed);
  void ClearNightMarkers();
  void CoverTheDead();
  void ReportTeams(const std::vector<rules::TeamNight>& teams);
  void ReportVictims(const rules::NightEnd& end);
  void OpenDayVoteMorning();
  void StartDayVoteMorning(const std::optional<std::vector<std::string>>& commonWords);
  // The cut-scenes the ward's characters act out: the day's shock of one player, the night's
  // identification and kills, and the sudden death's handshake or panic.
  void StartDayLynchSequence();
  void StartNightKillSequence();
  void StartSuddenDeathSequence(bool panic);

  ui::Canvas& canvas_;
  std::unique_ptr<Screens> screens_;
  std::unique_ptr<DayScreen> dayScreen_;
  std::unique_ptr<DaySounds> daySounds_;
  std::unique_ptr<NightScreens> night_;
  std::unique_ptr<EndgameScreen> endgame_;
  std::filesystem::path soundFolder_;
  // The player whose word the open keyboard writes.
  Player* writingPlayer_ = nullptr;
  std::unique_ptr<AccusedPlayer> accused_;
  std::vector<std::unique_ptr<AccuseVote>> accuseVotes_;
  text::Localization* localization_ = nullptr;
  SeatingTable* seating_ = nullptr;
  SaveLoad* saveLoad_ = nullptr;
  // Counts the saves' notes, so that only the last one's timer hides it.
  int saveDoneNotes_ = 0;
  roster::LoadGame* loadGame_ = nullptr;
  rules::GameState state_;
  std::size_t distinctWords_ = 0;
  bool wordsRead_ = false;
};

}  // namespace ww::local_game
