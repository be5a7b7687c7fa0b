// The scene table of the game.
#include "scenes/scenes.h"

#include "platform/core/scene.h"
#include "platform/ui/canvas.h"
#include "scenes/table_test_scene.h"
#include "scenes/widget_test_scene.h"

namespace ww::scenes {
namespace {

// The game's three scenes show a title card until their screens are built on it.
void BuildTitleScene(core::Scene& scene, const Assets& assets, const std::string& title) {
  auto& canvas = scene.Add<ui::Canvas>(ui::Canvas::kObjectName);
  canvas.AddLayout(ui::Layout::Load(assets.Layout("title")));
  canvas.Require<ui::Label>("sceneTitle").text = title;
}

}  // namespace

void RegisterScenes(core::SceneManager& scenes, const Assets& assets) {
  const char* names[] = {"MainMenu", "Gameplay", "OnlineGameplay"};
  for (int index = 0; index < 3; ++index) {
    const std::string name = names[index];
    scenes.Register(index, name,
                    [assets, name](core::Scene& scene) { BuildTitleScene(scene, assets, name); });
  }
  scenes.RegisterTest(
      "TableTest", [assets](core::Scene& scene) { BuildTableTestScene(scene, assets.Layout("table_test")); });
  scenes.RegisterTest("WidgetTest", [assets](core::Scene& scene) {
    BuildWidgetTestScene(scene, assets.Layout("widget_test"));
  });
}

std::filesystem::path FindAssets(const std::filesystem::path& program, const std::filesystem::path& given) {
  if (!given.empty()) return given;
  std::error_code error;
  std::filesystem::path folder = std::filesystem::weakly_canonical(program, error).parent_path();
  for (int up = 0; up < 6 && !folder.empty(); ++up) {
    if (std::filesystem::exists(folder / "assets" / "scenes", error)) return folder / "assets";
    if (folder == folder.parent_path()) break;
    folder = folder.parent_path();
  }
  return {};
}

}  // namespace ww::scenes
