// The local game's scene, in the order its objects start and update: the canvas routes the
// pointer before the table looks at it, and the seating list is built before the start-up reads
// the seat file.
#include "table/gameplay_scene.h"

#include "local_game/gameplay_manager.h"
#include "platform/ui/canvas.h"
#include "roster/load_players_from_library.h"
#include "roster/player_images.h"
#include "roster/scroll_players.h"
#include "table/show_role.h"
#include "table/spawn_player.h"
#include "text/localization.h"

namespace ww::table {

void BuildGameplayScene(core::Scene& scene, const std::filesystem::path& layout,
                        const std::filesystem::path& soundFolder) {
  auto& canvas = scene.Add<ui::Canvas>(ui::Canvas::kObjectName);
  canvas.AddLayout(ui::Layout::Load(layout));
  scene.Add<roster::PlayerImages>(roster::PlayerImages::kObjectName);
  auto& manager =
      scene.Add<local_game::GameplayManager>(local_game::GameplayManager::kObjectName, canvas, soundFolder);
  scene.Add<SpawnPlayer>(SpawnPlayer::kObjectName, canvas, manager);
  scene.Add<roster::LoadPlayersFromLibrary>("LoadPlayersFromLibrary", canvas);
  scene.Add<roster::ScrollPlayers>("ScrollPlayers", canvas);
  scene.Add<ShowRole>("ShowRole", canvas);
  scene.Add<text::Localization>(text::Localization::kObjectName, canvas);
}

}  // namespace ww::table
