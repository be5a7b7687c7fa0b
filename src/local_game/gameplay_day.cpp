// The day: the word timer and the writing of the words, the day vote with its shocks, the vote
// summary, and the start of a later day. The accusation is in accusation.cpp.
#include "local_game/gameplay_day.h"

#include <cmath>

#include "local_game/gameplay_screens.h"
#include "local_game/night_screens.h"
#include "local_game/seating_table.h"
#include "platform/core/app.h"
#include "platform/core/clock.h"
#include "platform/services/file_cache.h"
#include "platform/services/file_io.h"
#include "roster/sound_clips.h"
#include "rules/day_vote.h"

namespace ww::local_game {
namespace {

// Drives the day screens from button handlers and two polled steps, the word countdown and the
// keyboard check. StartTimerButton opens the writing, SkipTimerButton reveals the words and opens
// the vote, and a shock or an equal vote leads to the summary, whose OK either reopens the vote or
// moves on to the player meeting. Game decisions are left to the rules functions working on
// state_; the handlers call them first and then show the phase that results. The selected players
// live in the seating table's list, which stays filled through a shock until the summary is
// confirmed.
constexpr float kWritingSeconds = 60;
constexpr float kLaterDayWarningFontSize = 45;
const ui::Color kWhite{1, 1, 1, 1};

// Moves the widget itself and not a copy, so references bound to it at start-up stay good. A
// widget already under that parent, or one without a parent, is left alone.
void MoveUnder(ui::Widget& widget, ui::Widget& parent) {
  if (widget.parent() == &parent || !widget.parent()) return;
  parent.AddChild(widget.parent()->TakeChild(widget));
}

}  // namespace

// Each widget is looked up once, by its layout name, and used by reference afterwards. The names
// mostly match the members, but settingsButton is bound to "ExitButton".
GameplayManager::DayScreen::DayScreen(ui::Canvas& c)
    : dayStartHeaderText(c.Require<ui::Label>("dayStartHeaderText")),
      badDescription(c.Require<ui::Label>("badDescription")),
      commonWordArea(c.Require<ui::Widget>("commonWordArea")),
      timerText(c.Require<ui::Label>("timerText")),
      timerSkipButton(c.Require<ui::Button>("timerSkipButton")),
      skipButtonText(c.Require<ui::Label>("skipButtonText")),
      writeWords(c.Require<ui::Widget>("writeWords")),
      writeWordsHeaderText(c.Require<ui::Label>("writeWordsHeaderText")),
      words2(c.Require<ui::Widget>("words2")),
      writeWordsBackground(c.Require<ui::Image>("writeWordsBackground")),
      writeWords2DaySprite(c.Require<ui::Image>("writeWords2DaySprite")),
      voting(c.Require<ui::Widget>("voting")),
      killPlayerButton(c.Require<ui::Button>("killPlayerButton")),
      magnifyKillPlayerButton(c.Require<ui::Button>("magnifyKillPlayerButton")),
      accuseButton(c.Require<ui::Button>("accuseButton")),
      magnifyAccuseButton(c.Require<ui::Button>("magnifyAccuseButton")),
      magnifyDayVoteButtons(c.Require<ui::Widget>("magnifyDayVoteButtons")),
      voteSummary(c.Require<ui::Widget>("voteSummary")),
      voteSummaryText(c.Require<ui::Label>("voteSummaryText")),
      accusation(c.Require<ui::Widget>("accusation")),
      playersAccused(c.Require<ui::Widget>("playersAccused")),
      otherPlayers(c.Require<ui::Widget>("otherPlayers")),
      votesNeededNumber(c.Require<ui::Label>("votesNeededNumber")),
      failedAccusationsNumber(c.Require<ui::Label>("failedAccusationsNumber")),
      settingsButton(c.Require<ui::Widget>("ExitButton")) {}

// Both shock buttons appear twice, with AccuseFalse listed ahead of KillPlayerButton. The flag has
// to be down before the shock runs, because the shock may start the cut-scene at once.
void GameplayManager::BindDayHandlers() {
  BindButtons({
      {"StartTimerButton", &GameplayManager::StartTimerButton},
      {"timerSkipButton", &GameplayManager::SkipTimerButton},
      // A direct shock is no accusation's: the day-lynch cut-scene picks its tool bearer by that.
      {"killPlayerButton", &GameplayManager::AccuseFalse},
      {"killPlayerButton", &GameplayManager::KillPlayerButton},
      {"magnifyKillPlayerButton", &GameplayManager::AccuseFalse},
      {"magnifyKillPlayerButton", &GameplayManager::KillPlayerButton},
      {"accuseButton", &GameplayManager::AccusePlayerButton},
      {"magnifyAccuseButton", &GameplayManager::AccusePlayerButton},
      {"EqualVotesButton", &GameplayManager::EqualVotesButton},
      {"SkipAccusationButton", &GameplayManager::SkipAccusationButton},
      {"VoteSummaryOkButton", &GameplayManager::VoteSummaryOkButton},
  });
}

void GameplayManager::LoadDaySounds() {
  // Decoded once per device: every game of a table opens the screen again.
  auto& decoded = services::FileCacheService<services::AudioClip>::Of(app().services());
  const auto load = [this, &decoded](const char* name) {
    auto clip =
        decoded.Get(soundFolder_ / (std::string(name) + ".wav"), [name](const std::filesystem::path& file) {
          const auto bytes = services::ReadWholeFile(file);
          // An unreadable file yields a null clip, which is logged below and which PlaySound
          // passes over, so a game can go on without that sound.
          return bytes ? roster::ClipFromWav(*bytes, name) : nullptr;
        });
    if (!clip) Log(std::string("sound ") + name + " cannot be read");
    return clip;
  };
  daySounds_->timerStart = load("timerStart");
  daySounds_->timerEnd = load("timerEnd");
  daySounds_->horn = load("horn");
  daySounds_->tenSeconds = load("tenSeconds");
  auto* audio = app().services().Find<services::Audio>();
  // Without an audio service no sources are made; the code that plays sounds checks for a source
  // first.
  if (!audio) return;
  sound = audio->CreateSource();
  // The countdown gets a source of its own, because PlaySound swaps the clip of the shared one and
  // the horn would otherwise cut into the ten seconds.
  tenSecondsSource = audio->CreateSource();
  tenSecondsSource->SetClip(daySounds_->tenSeconds);
}

void GameplayManager::PlaySound(const std::shared_ptr<const services::AudioClip>& clip) {
  if (!sound || !clip) return;
  sound->SetClip(clip);
  sound->Play();
}

// Sets the screens up for a day after the first: the old selection and panels go, the start panel
// returns with later-day texts, and the writing panel takes the second day's look. An empty
// commonWords keeps the current words, as ShowNewCommonWords logs that case and returns.
void GameplayManager::StartLaterDay(const std::optional<std::vector<std::string>>& commonWords) {
  Screens& s = *screens_;
  DayScreen& d = *dayScreen_;
  ClearSelection();
  SetVoteButtons(0);
  s.cultistsGuessSummary.SetActive(false);
  s.playerMeeting.SetActive(false);
  ShowDayStartOfLaterDay();
  s.startUp.SetActive(false);
  d.words2.SetActive(true);
  d.writeWordsBackground.sprite = d.writeWords2DaySprite.sprite;
  d.writeWordsBackground.picture = d.writeWords2DaySprite.picture;
  d.writeWordsBackground.color = d.writeWords2DaySprite.color;
  d.writeWordsHeaderText.text = Text("writeWordsDay2String");
  if (!state_.options.sameCommonWord) ShowNewCommonWords(commonWords);
}

void GameplayManager::ShowDayStartOfLaterDay() {
  Screens& s = *screens_;
  DayScreen& d = *dayScreen_;
  // StartTimerButton moved the common words under the timer panel the day before, so they have to
  // be brought back to be seen here.
  MoveUnder(d.commonWordArea, s.dayStart);
  s.dayStart.SetActive(true);
  s.commonWordContent.rect.position.y = 0;
  s.commonWordOtherText.text = DayText();
  d.dayStartHeaderText.text = Text("day2StartString");
  d.badDescription.text = Text("wildsDescriptionString2");
  d.badDescription.fontSize = kLaterDayWarningFontSize;
}

// Switches from the day's start panel to the writing: the rules are told first, then the timer is
// set to 60 seconds and shown, and the plates of living players ask for a word. CountDownWords
// does the counting from here on, as long as timerActive is set.
void GameplayManager::StartTimerButton() {
  Screens& s = *screens_;
  DayScreen& d = *dayScreen_;
  rules::StartWriting(state_);
  s.dayStart.SetActive(false);
  s.timer.SetActive(true);
  // The common words stay in sight while the words are written.
  MoveUnder(d.commonWordArea, s.timer);
  time = kWritingSeconds;
  timerActive = true;
  PlaySound(daySounds_->timerStart);
  d.skipButtonText.text = Text("finalizeWordsString");
  d.timerSkipButton.SetActive(true);
  d.timerText.text = std::to_string(std::lround(time));
  d.timerText.SetActive(true);
  s.commonWordOtherText.text = Text("timerStartedString");
  s.commonWordContent.rect.position.y = 0;
  for (Player* player : players) {
    if (player->words) player->words->SetActive(true);
    // The dead write no more words; their plates keep what they wrote.
    if (player->wordsText && player->state().alive) player->wordsText->text = Text("enterYourWordString");
  }
}

// Writing goes on at 0: only the finalize button ends it.
void GameplayManager::CountDownWords() {
  if (!timerActive) return;
  time -= static_cast<float>(core::Clock::kFixedStep);
  const long shown = std::lround(time);
  dayScreen_->timerText.text = std::to_string(shown);
  // The end comes at the first step whose rounded time is 0, that is just under 0.5 seconds.
  // Clearing timerActive there keeps the display from going below 0 and plays the end sound once.
  if (shown != 0) return;
  timerActive = false;
  dayScreen_->skipButtonText.text = Text("finalizeWordsString");
  PlaySound(daySounds_->timerEnd);
}

void GameplayManager::WriteOrEditWord() {
  Player* player = seating_ ? seating_->SelectedPlayer() : nullptr;
  // Words are written on the first two days, by living players; later the keyboard does not open.
  if (!player || !player->state().alive || state_.dayNum > 2) return;
  auto* keyboards = app().services().Find<services::Keyboard>();
  if (!keyboards) return;
  // The writer is remembered apart from the selection, which may change while the keyboard is
  // open.
  writingPlayer_ = player;
  // The keyboard opens with the word already stored for this day, so a second visit edits it.
  keyboard = keyboards->Open(state_.dayNum == 1 ? player->state().firstWord : player->state().secondWord);
}

// The word stays covered until the words are revealed.
void GameplayManager::CompleteWordEntry() {
  // Does nothing while the keyboard is still up, so it can be called repeatedly until the player
  // finishes.
  if (!keyboard || keyboard->status == services::KeyboardHandle::Status::Visible) return;
  // Both members are emptied before the result is looked at, so one entry is handled once, and a
  // cancelled one leaves the stored word as it was.
  const auto handle = std::exchange(keyboard, nullptr);
  Player* player = std::exchange(writingPlayer_, nullptr);
  if (handle->status != services::KeyboardHandle::Status::Done || !player) return;
  (state_.dayNum == 1 ? player->state().firstWord : player->state().secondWord) = handle->text;
  if (player->wordsText) player->wordsText->text.clear();
  if (player->cover) {
    player->cover->color = kWhite;
    player->cover->SetActive(true);
  }
}

void GameplayManager::SkipTimerButton() {
  WriteWordsNextButton();
  // The timer must be stopped too, or CountDownWords would go on behind the vote and play the end
  // sound in the middle of it.
  timerActive = false;
  time = 0;
  dayScreen_->timerSkipButton.SetActive(false);
  dayScreen_->timerText.SetActive(false);
}

void GameplayManager::WriteWordsNextButton() {
  Screens& s = *screens_;
  DayScreen& d = *dayScreen_;
  // The reveal comes before any drawing because it can change the state: the phase check below
  // covers a game that ends right here.
  rules::RevealWords(state_, app().random());
  // A word still being typed would cover the plate just revealed.
  keyboard.reset();
  writingPlayer_ = nullptr;
  for (ui::Widget* panel :
       {&d.writeWords, &s.startUp, &s.timer, &s.nightGuess, &night_->nightGuessCultResponse})
    panel->SetActive(false);
  d.voting.SetActive(true);
  d.magnifyDayVoteButtons.SetActive(true);
  ShowRevealedWords();
  // A finished game goes straight to the outcome, without the save that follows for a running one.
  if (state_.phase == rules::Phase::Summary) {
    ShowOutcome();
    return;
  }
  SaveData(true);
}

// On day 1 a plate shows the first word, on day 2 both words on two lines; on later days the text
// is left as it stands. Covers come off the living and turn blue on the dead.
void GameplayManager::ShowRevealedWords() {
  for (Player* player : players) {
    if (player->wordsText && state_.dayNum == 1) player->wordsText->text = player->state().firstWord;
    if (player->wordsText && state_.dayNum == 2)
      player->wordsText->text = player->state().firstWord + "\n" + player->state().secondWord;
    if (player->status) player->status->SetActive(false);
    if (!player->cover) continue;
    player->cover->SetActive(!player->state().alive);
    if (!player->state().alive) player->cover->color = blue;
  }
}

// A shock takes one or more players, an accusation exactly one: with 2 selected the shock buttons
// work and the accuse buttons do not. Each button is set together with its magnified copy.
void GameplayManager::SetVoteButtons(std::size_t selected) {
  DayScreen& d = *dayScreen_;
  d.killPlayerButton.interactable = d.magnifyKillPlayerButton.interactable = selected > 0;
  d.accuseButton.interactable = d.magnifyAccuseButton.interactable = selected == 1;
}

// Shocks everyone selected, whether chosen directly or by an accusation that got enough votes. The
// tokens are locked until VoteSummaryOkButton, so the selection cannot be changed by tapping them
// during the summary.
void GameplayManager::KillPlayerButton() {
  if (!seating_ || seating_->PlayersForLynching().empty()) return;
  DayScreen& d = *dayScreen_;
  CloseMagnifiedViewForVote();
  SetTokensInteractable(false);
  d.voting.SetActive(false);
  d.voteSummary.SetActive(true);
  d.voteSummaryText.text.clear();
  const std::vector<Player*> shocked = seating_->PlayersForLynching();
  std::vector<rules::PlayerIndex> indexes;
  for (const Player* player : shocked) indexes.push_back(IndexOf(player));
  // All the selected go to the rules in one call, so the result is judged with everyone shocked
  // and not after each player.
  const rules::Shock shock = rules::ShockPlayers(state_, indexes, app().random());
  ShowShocked(shocked);
  EndShock(shock, shocked.size());
}

void GameplayManager::ShowShocked(const std::vector<Player*>& shocked) {
  std::string names;
  for (Player* player : shocked) {
    if (player->select) player->select->SetActive(false);
    if (player->shocked) player->shocked->SetActive(true);
    // The comma goes in front of every name but the first, so players A and B give "A, B" followed
    // by the plural text.
    names += (names.empty() ? "" : ", ") + player->state().playerName;
  }
  dayScreen_->voteSummaryText.text =
      names + Text(shocked.size() == 1 ? "dayVotingSummaryString1" : "dayVotingSummaryString2");
}

// After a shock: a win, the sudden death, or the summary of the vote.
void GameplayManager::EndShock(const rules::Shock& shock, std::size_t shocked) {
  // The sudden death is shown even if the phase is already Summary; the next test leaves it out so
  // that the outcome screen does not replace it.
  if (shock.suddenDeath) ShowSuddenDeath(true, shock.begun);
  if (state_.phase == rules::Phase::Summary && !shock.suddenDeath) {
    ShowOutcome();
    return;
  }
  SaveData(true);
  // The cut-scene belongs to a single shocked player; a group gets the summary alone.
  if (shocked == 1) StartDayLynchSequence();
}

// Ends the vote without using the selection. It opens the same summary panel as a shock, so
// VoteSummaryOkButton carries on from both.
void GameplayManager::EqualVotesButton() {
  DayScreen& d = *dayScreen_;
  CloseMagnifiedViewForVote();
  rules::EqualVotes(state_);
  d.voting.SetActive(false);
  d.voteSummary.SetActive(true);
  d.voteSummaryText.text = Text("nightIsComingString");
  SaveData(true);
}

void GameplayManager::VoteSummaryOkButton() {
  DayScreen& d = *dayScreen_;
  d.voteSummary.SetActive(false);
  SetTokensInteractable(true);
  ClearSelection();
  SetVoteButtons(0);
  // The rules choose the next phase here, so this has to come before the phase is tested.
  rules::EndVoteSummary(state_);
  if (state_.phase == rules::Phase::DayVote) {
    // Several shocked at once: the same day's vote goes on.
    d.voting.SetActive(true);
    SaveData(true);
    return;
  }
  d.magnifyDayVoteButtons.SetActive(false);
  for (Player* player : players) {
    if (player->nameText) player->nameText->text = player->state().playerName;
  }
  PlayerMeeting();
  // Saved after the meeting is opened, so that the save holds the state the game has moved on to.
  SaveData(true);
}

void GameplayManager::SetTokensInteractable(bool interactable) {
  for (Player* player : players) player->token().interactable = interactable;
}

// Clears the markers of all players and not just of those listed, then empties the list. The vote
// buttons are not touched, so callers follow up with SetVoteButtons.
void GameplayManager::ClearSelection() {
  for (Player* player : players) {
    if (player->select) player->select->SetActive(false);
  }
  if (seating_) seating_->PlayersForLynching().clear();
}

void GameplayManager::CloseMagnifiedViewForVote() {
  // The check lets callers ask for the closing without knowing whether the view is open.
  if (magnifiedBool) Magnifier();
}

}  // namespace ww::local_game
