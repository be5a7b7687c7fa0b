// The player's own word edits during the day vote: on day 1 the one word, on day 2 either of the
// two, through the edit controls on his token.
#include "local_game/gameplay_manager.h"
#include "local_game/player.h"
#include "platform/core/app.h"

namespace ww::local_game {
namespace {

void OnClick(ui::Widget& root, const std::string& name, std::function<void()> handler) {
  ui::ForEachWidget(root, [&](ui::Widget& widget) {
    auto* button = dynamic_cast<ui::Button*>(&widget);
    if (button && widget.name() == name) button->onClick.push_back(handler);
  });
}

}  // namespace

void Player::BindWordEdits(ui::Widget& token) {
  const std::string& playerName = state().playerName;
  OnClick(token, "oneWordEdit:" + playerName, [this] { EditOneWord(); });
  OnClick(token, "editFirstWord:" + playerName, [this] { EditFirstWord(); });
  OnClick(token, "editSecondWord:" + playerName, [this] { EditSecondWord(); });
}

int Player::DayNum() const { return gameplayManager ? gameplayManager->state().dayNum : 1; }

// From day 3 on the controls keep what they had, hidden since the night.
void Player::ShowWordEditControls(bool voting) {
  const int dayNum = DayNum();
  if (!voting || dayNum == 1) {
    if (oneWordEdit) oneWordEdit->SetActive(voting);
    if (twoWordsEdit) twoWordsEdit->SetActive(false);
  } else if (dayNum == 2) {
    if (oneWordEdit) oneWordEdit->SetActive(false);
    if (!twoWordsEdit) return;
    twoWordsEdit->SetActive(true);
    for (const auto& control : twoWordsEdit->children()) control->SetActive(true);
  }
}

void Player::EditOneWord() {
  const int dayNum = DayNum();
  if (dayNum == 1 || dayNum == 2) OpenWordEdit(dayNum == 1);
}

void Player::EditFirstWord() { OpenWordEdit(true); }

void Player::EditSecondWord() { OpenWordEdit(false); }

void Player::OpenWordEdit(bool first) {
  auto* keyboards = app().services().Find<services::Keyboard>();
  if (!keyboards) return;
  firstWordEdit = first;
  keyboard = keyboards->Open(first ? state().firstWord : state().secondWord);
}

// A cancelled edit changes nothing.
void Player::CompleteWordEdit() {
  const auto handle = std::exchange(keyboard, nullptr);
  if (handle->status != services::KeyboardHandle::Status::Done) return;
  std::string& firstWord = state().firstWord;
  std::string& secondWord = state().secondWord;
  (firstWordEdit ? firstWord : secondWord) = handle->text;
  if (!wordsText) return;
  if (firstWord.empty()) {
    wordsText->text = "\n" + secondWord;
  } else if (!secondWord.empty()) {
    wordsText->text = firstWord + "\n" + secondWord;
  } else {
    wordsText->text = DayNum() == 1 ? firstWord : firstWord + "\n";
  }
}

}  // namespace ww::local_game
