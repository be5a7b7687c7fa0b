// The scene table of the game.
#include "scenes/scenes.h"

#include "front_end/main_menu_scene.h"
#include "platform/core/scene.h"
#include "platform/ui/canvas.h"
#include "scenes/showcase_scene.h"
#include "scenes/table_test_scene.h"
#include "scenes/ward_test_scene.h"
#include "scenes/widget_test_scene.h"
#include "table/gameplay_scene.h"
#include "text/localization.h"

namespace ww::scenes {
namespace {

// Each of the game's scenes: its widgets, then its text table, which fetches and applies the texts.
void BuildGameScene(core::Scene& scene, const Assets& assets, const char* layout) {
  auto& canvas = scene.Add<ui::Canvas>(ui::Canvas::kObjectName);
  canvas.AddLayout(ui::Layout::Load(assets.Layout(layout), scene.app()));
  scene.Add<text::Localization>(text::Localization::kObjectName, canvas);
}

}  // namespace

void RegisterScenes(core::SceneManager& scenes, const Assets& assets) {
  scenes.Register(0, "MainMenu", [assets](core::Scene& scene) {
    front_end::BuildMainMenuScene(scene, assets.Layout("main_menu"));
  });
  scenes.Register(1, "Gameplay", [assets](core::Scene& scene) {
    table::BuildGameplayScene(scene, assets.Layout("gameplay"), assets.Sounds());
  });
  scenes.Register(2, "OnlineGameplay",
                  [assets](core::Scene& scene) { BuildGameScene(scene, assets, "online_gameplay"); });
  scenes.RegisterTest(
      "TableTest", [assets](core::Scene& scene) { BuildTableTestScene(scene, assets.Layout("table_test")); });
  scenes.RegisterTest("Showcase",
                      [assets](core::Scene& scene) { BuildShowcaseScene(scene, assets.Layout("showcase")); });
  scenes.RegisterTest("WidgetTest", [assets](core::Scene& scene) {
    BuildWidgetTestScene(scene, assets.Layout("widget_test"));
  });
  // The ward test scene, and the same scene started at night or through the kill cameras, so a
  // screenshot can show each look.
  for (const auto& [name, look] :
       {std::pair{"WardTest", WardLook::Day}, std::pair{"WardTestNight", WardLook::Night},
        std::pair{"WardTestKillCameras", WardLook::KillCameras}}) {
    scenes.RegisterTest(name, [assets, look](core::Scene& scene) {
      BuildWardTestScene(scene, assets.Layout("ward_test"), assets.Layout("ward"), look);
    });
  }
}

}  // namespace ww::scenes
