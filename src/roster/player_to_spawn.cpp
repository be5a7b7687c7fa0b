// The name card's parts and its free and seated looks.
#include "roster/player_to_spawn.h"

#include "platform/codec/utf8.h"

namespace ww::roster {
namespace {

// Ties a card's widgets to one player and switches them between looks. The constructor looks up
// each part by name once, and a part not found stays null, so later steps test a part before using
// it. Removal is passed on to spawnPlayer if one is set.
template <class T>
T* Part(ui::Widget& card, const char* part, const std::string& key) {
  T* found = nullptr;
  const std::string name = std::string(part) + ":" + key;
  ui::ForEachWidget(card, [&](ui::Widget& widget) {
    // A widget with the right name but another type leaves found null, so the search goes on.
    if (!found && widget.name() == name) found = dynamic_cast<T*>(&widget);
  });
  return found;
}

}  // namespace

PlayerToSpawn::PlayerToSpawn(ui::Button& cardButton, std::string name, const std::string& key)
    : playerName(std::move(name)), card(cardButton) {
  overlay = Part<ui::Widget>(card, "cardOverlay", key);
  removeControl = Part<ui::Button>(card, "removePlayer", key);
  plate = Part<ui::Widget>(card, "cardPlate", key);
  photo = Part<ui::Image>(card, "cardPhoto", key);
  initial = Part<ui::Label>(card, "cardInitial", key);
  if (auto* label = Part<ui::Label>(card, "cardName", key)) label->text = playerName;
  if (initial) {
    // Decoding first keeps a letter of several bytes whole: "É" takes two bytes in UTF-8, and
    // cutting after one would leave broken text.
    const std::u32string letters = codec::Decode(playerName);
    initial->text = letters.empty() ? std::string() : codec::Encode(letters.substr(0, 1));
  }
  // The handler keeps this pointer, so the card must stay at its address while the button can be
  // clicked.
  if (removeControl) removeControl->onClick.push_back([this] { RemovePlayer(); });
}

void PlayerToSpawn::MarkSeated(bool seated) {
  // This flag is also the seated state itself: seated() reads it back inverted.
  card.interactable = !seated;
  if (overlay) overlay->SetActive(seated);
  if (removeControl) removeControl->SetActive(seated);
  if (plate) plate->rect.size = seated ? kSeatedPlate : kFreePlate;
}

void PlayerToSpawn::SetPicture(std::shared_ptr<const ui::Picture> photoPicture) {
  picture = std::move(photoPicture);
  if (photo) {
    photo->picture = picture;
    photo->SetActive(picture != nullptr);
  }
  if (initial) initial->SetActive(picture == nullptr);
}

void PlayerToSpawn::RemovePlayer() {
  if (spawnPlayer) spawnPlayer->RemovePlayer(*this);
}

void PlayerToSpawn::Reflect(core::Fields& fields) const {
  fields.Add("playerName", playerName)
      .Add("seated", seated())
      .Add("card", card)
      .Add("picture", picture != nullptr);
}

}  // namespace ww::roster
