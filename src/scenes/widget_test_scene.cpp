// The widget test scene: every click, hold, keyboard entry and choice is counted in named fields.
#include "scenes/widget_test_scene.h"
#include "platform/core/app.h"
#include "scenes/scenes.h"

namespace ww::scenes {

// Connects the widgets of the layout to public fields that scripts can read through Reflect. Awake
// attaches a handler to each widget and starts the sequence that reveals the secret button; from
// then on the handlers write the fields, and Update adds frame time while the hold button is down.
// The handlers capture this, so the controller must outlive their use.
void WidgetTestController::Awake() {
  canvas_.OnClick("countButton", [this] {
    ++clicks;
    canvas_.Require<ui::Label>("countText").text = "Clicked " + std::to_string(clicks);
  });
  auto& hold = canvas_.Require<ui::Button>("holdButton");
  hold.onPointerDown.push_back([this](const ui::PointerEvent&) {
    holding = true;
    // Reset on press rather than on release, so the length of the last hold stays readable until
    // the next one.
    heldSeconds = 0;
  });
  hold.onPointerUp.push_back([this](const ui::PointerEvent&) { holding = false; });
  canvas_.Require<ui::InputField>("nameInput").onEndEdit.push_back([this](const std::string& text) {
    typedName = text;
    canvas_.Require<ui::Label>("greetingText").text = "Hello, " + text;
  });
  canvas_.Require<ui::Dropdown>("dictionaryDropdown").onValueChanged.push_back([this](int value) {
    dictionary = value;
  });
  canvas_.Require<ui::Toggle>("soundToggle").onValueChanged.push_back([this](bool on) { sound = on; });
  canvas_.Require<ui::Slider>("volumeSlider").onValueChanged.push_back([this](float value) {
    volume = value;
  });
  StartSequence(RevealAfterThreeClicks());
}

void WidgetTestController::Update() {
  if (holding) heldSeconds += static_cast<float>(app().clock().deltaTime);
}

core::Sequence WidgetTestController::RevealAfterThreeClicks() {
  // The test is at least three, so further clicks before the sequence looks again do no harm. The
  // button appears half a second later.
  core::Until thirdClick([this] { return clicks >= 3; });
  co_await thirdClick;
  co_await core::Seconds(0.5);
  canvas_.Require<ui::Button>("secretButton").SetActive(true);
}

void WidgetTestController::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("clicks", clicks)
      .Add("heldSeconds", heldSeconds)
      .Add("holding", holding)
      .Add("typedName", typedName)
      .Add("dictionary", dictionary)
      .Add("sound", sound)
      .Add("volume", volume);
}

void BuildWidgetTestScene(core::Scene& scene, const std::filesystem::path& layout) {
  auto& canvas = scene.Add<ui::Canvas>(ui::Canvas::kObjectName);
  canvas.AddLayout(ui::Layout::Load(layout, scene.app()));
  // The layout is loaded first because Awake looks up its widgets by name.
  scene.Add<WidgetTestController>("WidgetTest", canvas);
}

}  // namespace ww::scenes
