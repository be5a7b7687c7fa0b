// The local game's scene, in the order its objects start and update: the canvas routes the
// pointer before the table looks at it, and the seating list is built before the start-up reads
// the seat file.
#include "table/gameplay_scene.h"

#include "local_game/gameplay_manager.h"
#include "local_game/save_load.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field_select_all.h"
#include "roster/add_player_from_game.h"
#include "roster/load_game.h"
#include "roster/load_players_from_library.h"
#include "roster/player_images.h"
#include "roster/record_death_sound.h"
#include "roster/scroll_players.h"
#include "table/show_role.h"
#include "table/spawn_player.h"
#include "text/localization.h"

namespace ww::table {

void BuildGameplayScene(core::Scene& scene, const std::filesystem::path& layout,
                        const std::filesystem::path& soundFolder) {
  auto& canvas = scene.Add<ui::Canvas>(ui::Canvas::kObjectName);
  canvas.AddLayout(ui::Layout::Load(layout, scene.app()));
  // The add screen of the setup screen lies over everything else of the table.
  canvas.AddLayout(ui::Layout::Load(layout.parent_path() / "add_player_from_game.json", scene.app()));
  scene.Add<roster::PlayerImages>(roster::PlayerImages::kObjectName);
  // The hand-over of the load buttons, for a game opened without the main menu before it.
  scene.Add<roster::LoadGame>(roster::LoadGame::kObjectName);
  auto& manager =
      scene.Add<local_game::GameplayManager>(local_game::GameplayManager::kObjectName, canvas, soundFolder);
  scene.Add<local_game::SaveLoad>(local_game::SaveLoad::kObjectName, manager);
  scene.Add<SpawnPlayer>(SpawnPlayer::kObjectName, canvas, manager);
  auto& seatingList = scene.Add<roster::LoadPlayersFromLibrary>("LoadPlayersFromLibrary", canvas);
  auto& recorder =
      scene.Add<roster::RecordDeathSound>(roster::RecordDeathSound::kObjectName, canvas.Scope(), nullptr);
  scene.Add<roster::AddPlayerFromGame>(roster::AddPlayerFromGame::kObjectName, canvas, seatingList, recorder);
  scene.Add<ui::InputFieldSelectAll>("playerNameSelectAll", canvas.Require<ui::InputField>("playerName"));
  scene.Add<roster::ScrollPlayers>("ScrollPlayers", canvas);
  scene.Add<ShowRole>("ShowRole", canvas);
  scene.Add<text::Localization>(text::Localization::kObjectName, canvas);
}

}  // namespace ww::table
