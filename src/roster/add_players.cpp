// The add screen: a name, the duplicate and empty-name checks, and the next slot of the library.
#include "roster/add_players.h"

#include <algorithm>

#include "platform/core/app.h"
#include "platform/services/prefs.h"
#include "platform/services/storage.h"
#include "roster/player_files.h"
#include "roster/player_images.h"
#include "roster/player_library.h"
#include "roster/record_death_sound.h"

namespace ww::roster {
namespace {

// The label inside a name field that stands in for its text while the field is empty.
ui::Label* PlaceholderOf(ui::InputField& field) {
  for (const auto& child : field.children()) {
    if (auto* label = dynamic_cast<ui::Label*>(child.get())) return label;
  }
  return nullptr;
}

}  // namespace

AddPlayers::AddPlayers(ui::Canvas& canvas, PlayerLibrary& playerLibrary, RecordDeathSound& recordDeathSound)
    : canvas_(canvas),
      playerLibrary_(playerLibrary),
      recordDeathSound_(recordDeathSound),
      addPlayerScreen_(canvas.Require<ui::Panel>("addPlayerScreen")),
      editPlayerScreen_(canvas.Require<ui::Panel>("editPlayerScreen")),
      playerName_(canvas.Require<ui::InputField>("playerName")),
      playerNameEdit_(canvas.Require<ui::InputField>("editPlayerInputField")),
      editImage_(canvas.Require<ui::Image>("editPlayerImage")),
      emptyImage_(canvas.Require<ui::Image>("emptyImage")) {}

void AddPlayers::Awake() {
  canvas_.OnClick("AddPlayerButton", [this] { AddPlayerButton(); });
  // The add and the edit screen each have one.
  for (ui::Widget* widget : canvas_.FindAll("AddPlayerBackButton")) {
    if (auto* button = dynamic_cast<ui::Button*>(widget))
      button->onClick.push_back([this] { AddPlayerBackButton(); });
  }
  canvas_.OnClick("SavePlayer", [this] { SavePlayer(); });
  playerName_.onValueChanged.push_back([this](const std::string&) { PlayerName(); });
  playerNameEdit_.onValueChanged.push_back([this](const std::string&) { PlayerNameEdit(); });
}

void AddPlayers::Update() {
  for (ui::InputField* field : {&playerName_, &playerNameEdit_}) {
    if (ui::Label* placeholder = PlaceholderOf(*field)) placeholder->SetActive(field->text.empty());
  }
}

void AddPlayers::AddPlayerButton() { addPlayerScreen_.SetActive(true); }

void AddPlayers::AddPlayerBackButton() {
  addPlayerScreen_.SetActive(false);
  editPlayerScreen_.SetActive(false);
  editImage_.sprite = emptyImage_.sprite;
  editImage_.color = emptyImage_.color;
  editImage_.picture = emptyImage_.picture;
  playerNameEdit_.text.clear();
}

void AddPlayers::PlayerName() { nameOfPlayer = playerName_.text; }

void AddPlayers::PlayerNameEdit() { nameOfPlayer = playerNameEdit_.text; }

void AddPlayers::SavePlayer() {
  const auto& names = playerLibrary_.playerNames;
  if (nameOfPlayer.empty()) {
    playerLibrary_.StartSequence(playerLibrary_.EmptyName());
    return;
  }
  if (std::find(names.begin(), names.end(), nameOfPlayer) != names.end()) {
    playerLibrary_.StartSequence(playerLibrary_.PlayerExists());
    return;
  }
  const std::string photo = PhotoValue();
  // The name's photo path joins the cache even without a photo, holding the preview as it is.
  const auto path = app().Get<services::Storage>().FullPath(PhotoFileName(nameOfPlayer));
  if (PlayerImages* cache = playerLibrary_.playerImages(); cache && path) cache->Put(path->string(), picture);
  StoreNewSlot(photo);
  playerLibrary_.AddPlayer();
  recordDeathSound_.playerName = nameOfPlayer;
  recordDeathSound_.SaveSound();
  addPlayerScreen_.SetActive(false);
  photoPath.clear();
  playerName_.text.clear();
  nameOfPlayer.clear();
}

// The photo's full path once its bytes are written, or "" without a new photo.
std::string AddPlayers::PhotoValue() {
  if (photoPath.empty()) return "";
  auto& storage = app().Get<services::Storage>();
  const std::string file = PhotoFileName(nameOfPlayer);
  const auto path = storage.FullPath(file);
  if (!path || !storage.Write(file, imageBytes)) {
    Log("cannot write the photo " + file + "; the player is added without one");
    return "";
  }
  return path->string();
}

void AddPlayers::StoreNewSlot(const std::string& pictureValue) {
  auto& prefs = app().Get<services::Prefs>();
  const int slot = playerLibrary_.totalPlayers + 1;
  prefs.SetString("player" + std::to_string(slot) + "Name", nameOfPlayer);
  prefs.SetString("player" + std::to_string(slot) + "Picture", pictureValue);
  prefs.SetInt("totalPlayers", slot);
}

void AddPlayers::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("nameOfPlayer", nameOfPlayer)
      .Add("photoPath", photoPath)
      .Add("hasImageBytes", !imageBytes.empty());
}

}  // namespace ww::roster
