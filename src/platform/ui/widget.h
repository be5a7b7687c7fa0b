// The retained widget tree: every widget has a name, an active flag, a rect in the canvas,
// children and an optional drawing-order override.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/reflect.h"
#include "platform/ui/geometry.h"

namespace ww::ui {

enum class WidgetKind { Panel, Label, Image, Button, InputField, Dropdown, Toggle, Slider, ScrollView };

// Placement relative to the parent: the anchor is a point of the parent's rect (0…1, from the
// top left), the pivot a point of this rect; position moves the pivot away from the anchor.
struct RectTransform {
  Vec2 anchor{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position{0, 0};
  Vec2 size{100, 100};
  Vec2 scale{1, 1};
  float rotation = 0;    // degrees
  bool stretch = false;  // takes the parent's size, plus size as a margin delta
};

struct PointerEvent {
  Vec2 position;       // canvas point
  Vec2 pressPosition;  // where the press began
  Vec2 delta;          // movement since the last event
};

using PointerHandler = std::function<void(const PointerEvent&)>;

class Widget : public core::Reflectable {
 public:
  explicit Widget(std::string name) : name_(std::move(name)) {}
  ~Widget() override = default;
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  virtual WidgetKind kind() const = 0;
  const std::string& name() const { return name_; }

  bool activeSelf = true;
  void SetActive(bool active) { activeSelf = active; }
  bool ActiveInHierarchy() const;

  RectTransform rect;
  Color color{1, 1, 1, 1};
  // Draws this subtree in its own layer, above every lower layer (0 is the default layer).
  std::optional<int> sortingOrder;
  // Whether a press on this widget stops here (false lets it through to what lies below).
  bool raycastTarget = true;

  Widget* parent() const { return parent_; }
  // The top of the tree this widget is in (itself when it has no parent).
  const Widget& Root() const;
  // What a person sees of it on the canvas: the bounding box of its turned and scaled rect.
  struct Bounds {
    float left = 0, top = 0, width = 0, height = 0;
    bool Intersects(const Bounds& other) const;
  };
  Bounds CanvasBounds() const;
  const std::vector<std::unique_ptr<Widget>>& children() const { return children_; }
  template <class T>
  T& AddChild(std::unique_ptr<T> child) {
    T& ref = *child;
    child->parent_ = this;
    children_.push_back(std::move(child));
    return ref;
  }
  // Removes and frees a child (for lists rebuilt from templates).
  void RemoveChild(const Widget& child);
  // Hands a child over, unparented, so that it can move under another parent; null for a stranger.
  std::unique_ptr<Widget> TakeChild(const Widget& child);
  void SetSiblingIndex(std::size_t index);

  // The size this widget has in its parent's space once stretching is applied.
  Vec2 Size() const;
  // Local (pivot-origin) to canvas.
  Affine WorldTransform() const;
  Vec2 WorldCenter() const;
  bool Contains(Vec2 canvasPoint) const;

  // Whether pointer presses on the widget do anything (buttons, inputs, toggles …).
  virtual bool Interactable() const { return true; }
  virtual bool IsSelectable() const { return false; }

  // Pointer routing; the widget's own reaction comes first, then the bound handlers.
  virtual void PointerDown(const PointerEvent& event);
  virtual void PointerUp(const PointerEvent& event);
  virtual void Click(const PointerEvent& event);
  virtual void Drag(const PointerEvent& event);

  std::vector<PointerHandler> onPointerDown;
  std::vector<PointerHandler> onPointerUp;
  std::vector<PointerHandler> onDrag;

  void Reflect(core::Fields& fields) const override;
  std::string ReflectName() const override { return name_; }

 private:
  std::string name_;
  Widget* parent_ = nullptr;
  std::vector<std::unique_ptr<Widget>> children_;
};

// Calls every widget of the subtree, parents before children, in sibling order.
void ForEachWidget(Widget& root, const std::function<void(Widget&)>& visit);

}  // namespace ww::ui
