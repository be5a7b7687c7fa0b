// The widget kinds: panel, label, image, button, input field, dropdown, toggle, slider, scroll view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/picture.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/widget.h"

namespace ww::ui {

// Pixels shown by an Image in place of a built-in sprite (a photo, a camera frame).
using core::Picture;

enum class FillMethod { None, Horizontal, Radial };

// A layout box; presses go through it unless its layout asks it to catch them ("raycast").
class Panel : public Widget {
 public:
  explicit Panel(std::string name) : Widget(std::move(name)) { raycastTarget = false; }
  WidgetKind kind() const override { return WidgetKind::Panel; }
  std::string sprite;  // a built-in sprite name; empty draws nothing but the children
};

class Label : public Widget {
 public:
  explicit Label(std::string name) : Widget(std::move(name)) { raycastTarget = false; }
  WidgetKind kind() const override { return WidgetKind::Label; }
  std::string text;  // may hold colour tags <color=red>…</color>
  float fontSize = 36;
  float minFontSize = 0;  // 0: kDefaultMinFontShare of fontSize
  Alignment alignment = Alignment::Center;
  bool wrap = true;
  // How the text is drawn under the fitting rule, measured by the scene's TextFitter; null where
  // the label is in no canvas or the App has no fitter.
  const TextFit* Fitted() const;
  void Reflect(core::Fields& fields) const override;

 private:
  struct FitCache {
    std::string text;
    float fontSize = 0, minFontSize = 0;
    Vec2 box;
    bool wrap = false;
    Alignment alignment = Alignment::Center;
    TextFit fit;
  };
  mutable std::optional<FitCache> fitCache_;
};

class Image : public Widget {
 public:
  using Widget::Widget;
  WidgetKind kind() const override { return WidgetKind::Image; }
  std::string sprite;
  std::shared_ptr<const Picture> picture;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;
  bool preserveAspect = false;
  void Reflect(core::Fields& fields) const override;
};

// A widget a player can operate; greyed and deaf while not interactable.
class Selectable : public Widget {
 public:
  using Widget::Widget;
  bool interactable = true;
  bool Interactable() const override { return interactable; }
  bool IsSelectable() const override { return true; }
  bool pressed = false;  // the pointer is down on it now
  void PointerDown(const PointerEvent& event) override;
  void PointerUp(const PointerEvent& event) override;
};

class Button : public Selectable {
 public:
  using Selectable::Selectable;
  WidgetKind kind() const override { return WidgetKind::Button; }
  std::string sprite = "button";
  std::vector<std::function<void()>> onClick;
  void Click(const PointerEvent& event) override;
  void Reflect(core::Fields& fields) const override;
};

class Toggle : public Selectable {
 public:
  using Selectable::Selectable;
  WidgetKind kind() const override { return WidgetKind::Toggle; }
  bool isOn = false;
  std::vector<std::function<void(bool)>> onValueChanged;
  void SetIsOn(bool on);
  void Click(const PointerEvent& event) override;
  void Reflect(core::Fields& fields) const override;
};

class Slider : public Selectable {
 public:
  using Selectable::Selectable;
  WidgetKind kind() const override { return WidgetKind::Slider; }
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  float value = 0;
  std::vector<std::function<void(float)>> onValueChanged;
  void SetValue(float newValue);
  void PointerDown(const PointerEvent& event) override;
  void Drag(const PointerEvent& event) override;
  void Reflect(core::Fields& fields) const override;

 private:
  void SetFromPoint(Vec2 canvasPoint);
};

class InputField : public Selectable {
 public:
  using Selectable::Selectable;
  WidgetKind kind() const override { return WidgetKind::InputField; }
  std::string text;
  std::string placeholder;
  int characterLimit = 0;  // 0: no limit, else in code points
  float fontSize = 36;
  std::vector<std::function<void(const std::string&)>> onValueChanged;
  std::vector<std::function<void(const std::string&)>> onEndEdit;
  // Called when a press selects the field, just before its keyboard opens.
  std::vector<std::function<void()>> onSelect;
  // What the next keyboard opens with selected (byte offsets into text), so that typing replaces
  // it; an onSelect handler sets it, and opening the keyboard clears it.
  std::optional<std::pair<std::size_t, std::size_t>> selection;
  // Takes the text as if the player had typed it and finished editing.
  void SetTextAsTyped(const std::string& typed);
  void Reflect(core::Fields& fields) const override;
};

class Dropdown : public Selectable {
 public:
  using Selectable::Selectable;
  WidgetKind kind() const override { return WidgetKind::Dropdown; }
  std::vector<std::string> options;
  int value = 0;
  bool expanded = false;  // the option list is open
  float fontSize = 32;
  float optionHeight = 64;
  int visibleOptions = 8;
  int firstVisibleOption = 0;
  std::vector<std::function<void(int)>> onValueChanged;
  void SetValue(int index);
  std::string Caption() const;
  // The option under a canvas point while expanded, or -1.
  int OptionAt(Vec2 canvasPoint) const;
  void Click(const PointerEvent& event) override;
  void Reflect(core::Fields& fields) const override;
};

// Clips its content child and scrolls it vertically by dragging or the wheel.
class ScrollView : public Widget {
 public:
  using Widget::Widget;
  WidgetKind kind() const override { return WidgetKind::ScrollView; }
  float scrollOffset = 0;  // pixels the content is moved up
  // The first child; it is anchored at the top and moves up as the view scrolls.
  Widget* content() const { return children().empty() ? nullptr : children().front().get(); }
  void ScrollBy(float pixels);
  void Drag(const PointerEvent& event) override;
  void Reflect(core::Fields& fields) const override;
};

// The first label directly under a widget: a button's caption, a name field's placeholder; null
// without one.
Label* ChildLabel(const Widget& widget);

}  // namespace ww::ui
