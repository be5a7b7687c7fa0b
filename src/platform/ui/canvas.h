// The widget root of a scene, as the behaviour "Canvas": widget lookup by name, pointer routing
// to the pressed widget, drawing order, and the on-screen keyboard for input fields.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/ui/layout.h"
#include "platform/ui/widget_scope.h"
#include "platform/ui/widgets.h"

namespace ww::services {
struct KeyboardHandle;
}

namespace ww::ui {

// What the pointer did this frame, for components that look past the widgets (taps on the table).
struct PointerState {
  Vec2 position;
  bool isDown = false;
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;
  bool overWidget = false;     // the current or last press landed on a widget
  Widget* selected = nullptr;  // the selectable widget the last press landed on
};

class Canvas : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "Canvas";
  // A press that moves further than this becomes a drag and no longer clicks.
  static constexpr float kDragThreshold = 12;

  Canvas();
  ~Canvas() override;

  Panel& root() { return *root_; }
  const Panel& root() const { return *root_; }

  // Builds the layout's widgets under the root and keeps its templates.
  void AddLayout(Layout layout);
  // Makes a widget from a template (names with "{key}" get the key) and adds it under parent.
  Widget& Instantiate(std::string_view templateName, Widget& parent, std::string_view key);

  struct Lookup {
    Widget* widget = nullptr;
    std::string error;  // why no widget was found
  };
  // A name several widgets share resolves to the one that is shown, or to the first in the tree
  // when none is; several shown is an error.
  Lookup Resolve(std::string_view name) const;
  std::vector<Widget*> FindAll(std::string_view name) const { return Scope().FindAll(name); }
  Widget* Find(std::string_view name) const { return Resolve(name).widget; }
  template <class T>
  T* FindAs(std::string_view name) const {
    return dynamic_cast<T*>(Find(name));
  }
  // For components binding their widgets while the scene is built: a missing widget throws.
  template <class T>
  T& Require(std::string_view name) const {
    return Scope().Require<T>(name);
  }
  // Binds a click handler to the button of that name.
  void OnClick(std::string_view buttonName, std::function<void()> handler) {
    Scope().OnClick(buttonName, std::move(handler));
  }
  // The same handler on every button of that name, for a button repeated on several screens;
  // none there is no fault.
  void OnEachClick(std::string_view buttonName, const std::function<void()>& handler) {
    Scope().OnEachClick(buttonName, handler);
  }
  // The whole tree, or the subtree of the panel of that name (a missing one throws).
  WidgetScope Scope() const { return WidgetScope(*root_); }
  WidgetScope Scope(std::string_view panelName) const { return WidgetScope(Require<Widget>(panelName)); }

  // Pointer input, handled in the canvas's next Update in the order queued.
  void PointerDown(Vec2 canvasPoint);
  void PointerMove(Vec2 canvasPoint);
  void PointerUp(Vec2 canvasPoint);
  void Scroll(Vec2 canvasPoint, float pixels);
  // Presses and releases a given widget at its centre, whatever lies above it (scripts).
  void PressWidget(Widget& widget);
  void ReleaseWidget(Widget& widget);

  const PointerState& pointer() const { return pointer_; }
  // The App's text fitter, or null without one.
  TextFitter* fitter() const;
  // The canvas whose root the tree of this widget hangs from, or null.
  static const Canvas* Of(const Widget& widget);
  Widget* pressed() const { return pressed_; }

  // The widget a press at that point would land on: the topmost shown one that takes presses,
  // outside every scroll view that clips it away; null where a press meets nothing.
  Widget* WidgetAt(Vec2 canvasPoint) const { return HitTest(canvasPoint); }
  // Active widgets from bottom to top as they are drawn (and, reversed, as presses find them).
  std::vector<Widget*> DrawOrder() const;
  // The input field whose keyboard is open, if any.
  InputField* editing() const { return editing_; }

  void Update() override;
  void FixedUpdate() override;

 private:
  struct Event {
    enum class Kind { Down, Move, Up, Scroll } kind;
    Vec2 position;
    Widget* target = nullptr;
    float pixels = 0;
  };

  void Handle(const Event& event);
  void HandleDown(const Event& event);
  void HandleMove(const Event& event);
  void HandleUp(const Event& event);
  void HandleScroll(const Event& event);
  bool HandleExpandedDropdown(Vec2 point);
  Widget* HitTest(Vec2 point) const;
  Widget* Receiver(Widget* hit) const;
  ScrollView* EnclosingScrollView(Widget* widget) const;
  void OpenKeyboard(InputField& field);

  std::unique_ptr<Panel> root_;
  std::vector<Layout> layouts_;
  std::deque<Event> events_;
  PointerState pointer_;
  Widget* pressed_ = nullptr;
  Widget* dragging_ = nullptr;
  Vec2 pressPosition_;
  Vec2 lastPosition_;
  Dropdown* expandedDropdown_ = nullptr;
  InputField* editing_ = nullptr;
  std::shared_ptr<services::KeyboardHandle> keyboard_;
};

}  // namespace ww::ui
