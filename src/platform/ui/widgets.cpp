// Behaviour of the widget kinds under the pointer, and their reflected fields.
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.h"

namespace ww::ui {
namespace {

// The text a player reads on a widget: its own, or that of its first label inside.
const Label* FirstLabel(const Widget& widget) {
  // Searches depth first, so a label nested inside the first child wins over one that is a direct
  // second child. The widget passed in is not tested itself.
  for (const auto& child : widget.children()) {
    if (const auto* label = dynamic_cast<const Label*>(child.get())) return label;
    if (const Label* inner = FirstLabel(*child)) return inner;
  }
  return nullptr;
}

// UTF-8 continuation bytes have the form 10xxxxxx, so counting the bytes that are not of that form
// counts code points: "é" is two bytes but counts once.
std::size_t CodepointCount(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

std::string TruncateToCodepoints(const std::string& text, std::size_t limit) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cut falls only where a new code point starts, so no character is split. With "éa" and
    // limit 1, seen becomes 1 at byte 0, byte 1 is a continuation, and byte 2 meets the limit,
    // leaving the two bytes of "é".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == limit) return text.substr(0, i);
  }
  return text;
}

}  // namespace

// Fits on demand and keeps the last result with the inputs that produced it, so repeated calls for
// drawing or reflection measure nothing again. A new input to Fit must also join FitCache and this
// comparison, or stale fits will be returned. The pointer leads into the cache, so a later refit
// changes what it shows.
const TextFit* Label::Fitted() const {
  const Canvas* canvas = Canvas::Of(*this);
  TextFitter* fitter = canvas ? canvas->fitter() : nullptr;
  if (!fitter) return nullptr;
  // The minimum is capped at fontSize: a minimum of 40 on a 36 label gives 36. The resolved value
  // is what the cache compares.
  const float smallest = minFontSize > 0 ? std::min(minFontSize, fontSize) : fontSize * kDefaultMinFontShare;
  const Vec2 box = Size();
  const bool same = fitCache_ && fitCache_->text == text && fitCache_->fontSize == fontSize &&
                    fitCache_->minFontSize == smallest && fitCache_->box == box && fitCache_->wrap == wrap &&
                    fitCache_->alignment == alignment;
  if (!same) {
    fitCache_ = FitCache{text,
                         fontSize,
                         smallest,
                         box,
                         wrap,
                         alignment,
                         fitter->Fit({text, fontSize, smallest, wrap, box, alignment})};
  }
  return &fitCache_->fit;
}

void Label::Reflect(core::Fields& fields) const {
  Widget::Reflect(fields);
  fields.Add("text", text).Add("fontSize", fontSize);
  // These two fields are absent when there is no canvas or fitter. Reflecting may therefore run a
  // fit and fill the cache.
  if (const TextFit* fit = Fitted()) fields.Add("textFits", fit->fits).Add("shownFontSize", fit->fontSize);
}

void Image::Reflect(core::Fields& fields) const {
  Widget::Reflect(fields);
  fields.Add("fill", fillAmount).Add("sprite", sprite).Add("hasPicture", picture != nullptr);
}

void Selectable::PointerDown(const PointerEvent& event) {
  // The flag changes before the base call, so whatever that call triggers already sees the new
  // state; PointerUp keeps the same order.
  pressed = true;
  Widget::PointerDown(event);
}

void Selectable::PointerUp(const PointerEvent& event) {
  pressed = false;
  Widget::PointerUp(event);
}

void Button::Click(const PointerEvent&) {
  // A handler may replace the list (rebinding a button), so call a copy.
  const auto handlers = onClick;
  for (const auto& handler : handlers) handler();
}

void Button::Reflect(core::Fields& fields) const {
  Widget::Reflect(fields);
  if (const Label* label = FirstLabel(*this)) fields.Add("text", label->text);
}

void Toggle::SetIsOn(bool on) {
  // Handlers hear of changes only. This also ends the recursion when a handler sets the toggle to
  // the value it already has.
  if (on == isOn) return;
  isOn = on;
  for (const auto& handler : onValueChanged) handler(isOn);
}

void Toggle::Click(const PointerEvent&) { SetIsOn(!isOn); }

void Toggle::Reflect(core::Fields& fields) const {
  Widget::Reflect(fields);
  fields.Add("value", isOn).Add("isOn", isOn);
  if (const Label* label = FirstLabel(*this)) fields.Add("text", label->text);
}

void Slider::SetValue(float newValue) {
  // std::clamp needs its low bound first, so min and max are sorted here; a slider whose minValue
  // exceeds maxValue, running backwards, still works.
  newValue = std::clamp(newValue, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) newValue = std::round(newValue);
  // Compared after rounding, so a drag from 3 to 3.4 on a whole-number slider rounds back to 3 and
  // calls no handler.
  if (newValue == value) return;
  value = newValue;
  for (const auto& handler : onValueChanged) handler(value);
}

// Maps the point into local space, where the origin is the pivot, and turns its x into a share of
// the width. At width 200 and pivot 0.5 the left edge is -100, so local x 50 gives t = 0.75, which
// is 7.5 in a range of 0 to 10. Points beyond the ends are held at them.
void Slider::SetFromPoint(Vec2 canvasPoint) {
  const auto inverse = WorldTransform().Inverse();
  // A transform that cannot be inverted has no local point to offer, so the value stays as it is.
  if (!inverse) return;
  const float width = Size().x;
  const float left = -rect.pivot.x * width;
  const float t = width > 0 ? std::clamp((inverse->Apply(canvasPoint).x - left) / width, 0.0f, 1.0f) : 0;
  SetValue(minValue + t * (maxValue - minValue));
}

void Slider::PointerDown(const PointerEvent& event) {
  Selectable::PointerDown(event);
  SetFromPoint(event.position);
}

void Slider::Drag(const PointerEvent& event) {
  // The value moves before the base call here, while PointerDown makes the base call first.
  SetFromPoint(event.position);
  Widget::Drag(event);
}

void Slider::Reflect(core::Fields& fields) const {
  Widget::Reflect(fields);
  fields.Add("value", value);
}

void InputField::SetTextAsTyped(const std::string& typed) {
  // A negative limit becomes 0 before the cast, which would otherwise make it a huge unsigned
  // number; 0 then means no limit.
  const std::size_t limit = static_cast<std::size_t>(std::max(characterLimit, 0));
  std::string accepted =
      limit > 0 && CodepointCount(typed) > limit ? TruncateToCodepoints(typed, limit) : typed;
  if (accepted != text) {
    text = std::move(accepted);
    for (const auto& handler : onValueChanged) handler(text);
  }
  // Runs even when the text did not change, since finishing an edit is an event of its own.
  for (const auto& handler : onEndEdit) handler(text);
}

void InputField::Reflect(core::Fields& fields) const {
  Widget::Reflect(fields);
  fields.Add("text", text).Add("placeholder", placeholder);
}

void Dropdown::SetValue(int index) {
  // An index outside the options, or the one already chosen, is ignored without calling handlers.
  if (index < 0 || index >= static_cast<int>(options.size()) || index == value) return;
  value = index;
  for (const auto& handler : onValueChanged) handler(value);
}

std::string Dropdown::Caption() const {
  // The bounds are tested because value and options are public and change separately; value is 0
  // even while options is empty.
  return value >= 0 && value < static_cast<int>(options.size()) ? options[static_cast<std::size_t>(value)]
                                                                : "";
}

int Dropdown::OptionAt(Vec2 canvasPoint) const {
  const auto inverse = WorldTransform().Inverse();
  if (!expanded || !inverse) return -1;
  const Vec2 local = inverse->Apply(canvasPoint);
  const Vec2 size = Size();
  const float left = -rect.pivot.x * size.x;
  const float listTop = (1 - rect.pivot.y) * size.y;  // the list opens below the box
  if (local.x < left || local.x > left + size.x || local.y < listTop) return -1;
  // With a 60-high box and pivot 0.5, listTop is 30; local y 100 and rows of 64 give 70 / 64, so
  // row 1. If firstVisibleOption is 3, that is option 4.
  const int row = static_cast<int>((local.y - listTop) / optionHeight);
  const int index = firstVisibleOption + row;
  const bool shown = row < visibleOptions && index < static_cast<int>(options.size());
  return shown ? index : -1;
}

void Dropdown::Click(const PointerEvent&) {
  expanded = !expanded;
  // Opens the list with the chosen option near the middle. With 20 options and 8 visible, value 10
  // starts at 6, while value 19 would start at 15 and is held at 12 so that the last page is full.
  // The inner max keeps the upper bound at 0 for short lists.
  firstVisibleOption = std::clamp(value - visibleOptions / 2, 0,
                                  std::max(0, static_cast<int>(options.size()) - visibleOptions));
}

void Dropdown::Reflect(core::Fields& fields) const {
  Widget::Reflect(fields);
  fields.Add("value", value).Add("text", Caption()).Add("options", options).Add("expanded", expanded);
}

void ScrollView::ScrollBy(float pixels) {
  const Widget* inner = content();
  // Only the part of the content taller than the view can scroll: content of 500 in a view of 300
  // allows offsets from 0 to 200. Shorter or absent content forces the offset to 0.
  const float overflow = inner ? std::max(0.0f, inner->Size().y - Size().y) : 0;
  scrollOffset = std::clamp(scrollOffset + pixels, 0.0f, overflow);
  if (Widget* moved = content()) moved->rect.position.y = -scrollOffset;
}

void ScrollView::Drag(const PointerEvent& event) {
  // Canvas y grows downwards, so dragging up by 10 gives delta.y -10 and raises the offset by 10,
  // and the content follows the pointer.
  ScrollBy(-event.delta.y);
  Widget::Drag(event);
}

void ScrollView::Reflect(core::Fields& fields) const {
  Widget::Reflect(fields);
  fields.Add("value", scrollOffset);
}

// Looks at direct children only, unlike FirstLabel, and returns a label the caller may change even
// though the widget is const.
Label* ChildLabel(const Widget& widget) {
  for (const auto& child : widget.children()) {
    if (auto* label = dynamic_cast<Label*>(child.get())) return label;
  }
  return nullptr;
}

}  // namespace ww::ui
