// The common words: their draw, the choice screen with its keyboard edits, and its OK.
#include "local_game/gameplay_screens.h"
#include "platform/codec/utf8.h"
#include "platform/core/app.h"
#include "rules/deal.h"
#include "rules/night.h"

#include <algorithm>

namespace ww::local_game {
namespace {

// Two words fill the common-word plate; the text under it moves down to clear the second line.
constexpr ui::Vec2 kOtherTextBelowTwoWords{0, 290};
// Each letter of the common word widens its plate by this much.
constexpr float kPlateWidthPerLetter = 140;

}  // namespace

void GameplayManager::ChangeCommonWord() {
  Screens& s = *screens_;
  s.startUp.SetActive(false);
  s.changeCommonWord.SetActive(true);
  SetWord();
  s.twoCommonWords.SetActive(state_.options.difficulty == 2);
  s.oneCommonWord.SetActive(state_.options.difficulty == 1);
}

void GameplayManager::SetWord() { ShowNewCommonWords(rules::DrawCommonWords(state_, app().random())); }

void GameplayManager::ShowNewCommonWords(const std::optional<std::vector<std::string>>& drawn) {
  if (state_.options.difficulty <= 0) return;
  if (!drawn) {
    Log("the word list ran out; the common words stay as they were");
    return;
  }
  Screens& s = *screens_;
  if (state_.options.difficulty == 1) {
    s.onlyOneCommonWord.text = (*drawn)[0];
    ShowCommonWords((*drawn)[0], "");
    return;
  }
  s.commonWord1.text = state_.firstCommonWord;
  s.commonWord2.text = state_.secondCommonWord;
  ShowCommonWords(state_.firstCommonWord, state_.secondCommonWord);
  s.commonWordOtherText.rect.position = kOtherTextBelowTwoWords;
}

// The day panels show two words on two lines; the machine shows them joined by a comma.
void GameplayManager::ShowCommonWords(const std::string& first, const std::string& second) {
  Screens& s = *screens_;
  if (state_.options.difficulty == 2) {
    s.commonWordText.text = first + "\n" + second;
    s.machineCommonWord.text = first + "," + second;
  } else {
    s.commonWordText.text = s.machineCommonWord.text = first;
  }
}

void GameplayManager::OnlyOneCommonWordChange() { OpenCommonWordKeyboard(); }

void GameplayManager::FirstCommonWordChange() {
  firstCommonWordEdit = true;
  OpenCommonWordKeyboard();
}

void GameplayManager::SecondCommonWordChange() {
  firstCommonWordEdit = false;
  OpenCommonWordKeyboard();
}

// A new common word replaces the old one, so the field starts empty; cancelling keeps the old.
void GameplayManager::OpenCommonWordKeyboard() {
  if (auto* keyboards = app().services().Find<services::Keyboard>())
    changeCommonWordKeyboard = keyboards->Open("");
}

// The word is taken as typed: the table may write it in any case.
void GameplayManager::CompleteCommonWordEdit() {
  const auto handle = std::exchange(changeCommonWordKeyboard, nullptr);
  if (handle->status != services::KeyboardHandle::Status::Done) return;
  Screens& s = *screens_;
  const std::string& typed = handle->text;
  if (state_.options.difficulty == 2) {
    if (firstCommonWordEdit) {
      s.commonWord1.text = state_.firstCommonWord = typed;
    } else {
      s.commonWord2.text = state_.secondCommonWord = typed;
    }
    ShowCommonWords(state_.firstCommonWord, state_.secondCommonWord);
  } else if (state_.options.difficulty == 1) {
    s.onlyOneCommonWord.text = typed;
    ShowCommonWords(typed, "");
  }
}

// The plate fits the word but never grows past the width the day panel gives it; a loaded game
// calls this once, with the plate as the layout made it.
void GameplayManager::SetCommonWordPreview() {
  ui::Widget& plate = screens_->commonWordPlate;
  const auto letters = static_cast<float>(codec::Decode(screens_->commonWordText.text).size());
  plate.rect.size.x = std::min(kPlateWidthPerLetter * letters, plate.rect.size.x);
}

void GameplayManager::ChangeCommonWordOkButton() {
  screens_->changeCommonWord.SetActive(false);
  // An edit still open when the choice closes no longer has a word to change.
  changeCommonWordKeyboard.reset();
  rules::ConfirmCommonWords(state_);
  PlayerMeeting();
}

}  // namespace ww::local_game
