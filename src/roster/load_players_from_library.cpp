// Building the seating list from the library keys of the preferences store.
#include "roster/load_players_from_library.h"

#include <array>
#include <stdexcept>

#include "platform/codec/utf8.h"
#include "platform/core/app.h"
#include "platform/services/prefs.h"
#include "roster/library_keys.h"

namespace ww::roster {
namespace {

// Card colours by library slot, so a player keeps his colour from game to game.
const std::array<ui::Color, 8> kCardColours = {
    ui::Color{0.91f, 0.36f, 0.27f, 1}, ui::Color{0.96f, 0.72f, 0.20f, 1}, ui::Color{0.27f, 0.62f, 0.93f, 1},
    ui::Color{0.42f, 0.78f, 0.42f, 1}, ui::Color{0.70f, 0.45f, 0.90f, 1}, ui::Color{0.20f, 0.78f, 0.76f, 1},
    ui::Color{0.95f, 0.45f, 0.66f, 1}, ui::Color{0.85f, 0.55f, 0.30f, 1}};

}  // namespace

LoadPlayersFromLibrary::LoadPlayersFromLibrary(ui::Canvas& canvas)
    : canvas_(canvas),
      content_(canvas.Require<ui::Widget>("playersContent")),
      baseHeight_(content_.rect.size.y) {
  // Cards are made as the list loads; a layout whose card is not a button fails the scene's build.
  ui::Panel probe("probe");
  if (!dynamic_cast<ui::Button*>(&canvas.Instantiate("nameCard", probe, "probe"))) {
    throw std::runtime_error("template 'nameCard' is not a button");
  }
}

void LoadPlayersFromLibrary::Start() {
  playerImages = app().FindAs<PlayerImages>(PlayerImages::kObjectName);
  spawnPlayer = dynamic_cast<NameCardHolder*>(app().Find("PlayersToSpawn"));
  LoadPlayers();
}

void LoadPlayersFromLibrary::LoadPlayers() {
  auto& prefs = app().Get<services::Prefs>();
  // The main menu seeds the library; this screen only reads it.
  if (!prefs.HasKey(kTotalPlayersKey)) prefs.SetInt(kTotalPlayersKey, HighestStoredSlot(prefs));
  totalPlayers = LibrarySlots(prefs);
  for (int slot = 1; slot <= totalPlayers; ++slot) {
    playerNames.push_back(prefs.GetString(NameKey(slot)));
    playerPictures.push_back(prefs.GetString(PictureKey(slot)));
  }
  for (std::size_t slot = 0; slot < playerNames.size(); ++slot) {
    if (!playerNames[slot].empty()) CreateCard(slot);
  }
}

void LoadPlayersFromLibrary::AddPlayer() {
  auto& prefs = app().Get<services::Prefs>();
  totalPlayers = prefs.GetInt(kTotalPlayersKey);
  if (totalPlayers < 1) return;
  playerNames.push_back(prefs.GetString(NameKey(totalPlayers)));
  playerPictures.push_back(prefs.GetString(PictureKey(totalPlayers)));
  if (!playerNames.back().empty()) CreateCard(playerNames.size() - 1);
}

void LoadPlayersFromLibrary::CreateCard(std::size_t slot) {
  const std::string name = codec::ToUpper(playerNames[slot]);
  auto& button = static_cast<ui::Button&>(canvas_.Instantiate("nameCard", content_, name));
  button.color = kCardColours[slot % kCardColours.size()];
  const int column = cards_ % kColumns;
  const int row = cards_ / kColumns;
  button.rect.position = {button.rect.position.x + kRowHeight * static_cast<float>(column),
                          button.rect.position.y + kRowHeight * static_cast<float>(row)};
  auto card = std::make_unique<PlayerToSpawn>(button, name, name);
  const std::string& path = playerPictures[slot];
  if (path.empty()) {
    card->SetPicture(nullptr);
  } else if (auto cached = playerImages ? playerImages->Find(path) : nullptr) {
    card->SetPicture(std::move(cached));
  }
  ++cards_;
  FitListHeight();
  if (spawnPlayer) {
    card->spawnPlayer = spawnPlayer;
    spawnPlayer->AddCard(std::move(card));
  } else {
    Log("no seating table takes the card of " + name);
    content_.RemoveChild(button);
    --cards_;
  }
}

// Every card stays reachable: one more row of two for every two cards past eight.
void LoadPlayersFromLibrary::FitListHeight() {
  const int extra = std::max(cards_ - kCardsInView, 0);
  const float growth = kGrowthPerCard * static_cast<float>(extra + extra % 2);
  content_.rect.size.y = baseHeight_ + growth;
}

void LoadPlayersFromLibrary::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("playerNames", playerNames)
      .Add("playerPictures", playerPictures)
      .Add("totalPlayers", totalPlayers)
      .Add("listHeight", content_.rect.size.y);
}

}  // namespace ww::roster
