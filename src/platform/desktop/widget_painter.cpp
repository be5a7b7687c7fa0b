// The widgets' look: sprites tinted by the widget colour and its state, built-in styles for the
// controls, and clipping by the scroll views a widget sits in.
#include "platform/desktop/widget_painter.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ww::desktop {
namespace {

// Turns a canvas's widgets into sprites and text in a draw list. Paint walks the drawing order,
// sets the clip for each widget and passes a Context with its transform and local rect to
// PaintWidget, which picks the painter by kind. Most of them build their look from Sprite and
// Text, while images call the shape functions directly. Clip and texture are state of the list, so
// they are set before the shapes that need them. Scroll indicators wait until their view's content
// is painted, and the open dropdown list comes last, on top of everything.
ui::Color Times(ui::Color a, ui::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
ui::Color WithAlpha(ui::Color color, float alpha) { return {color.r, color.g, color.b, color.a * alpha}; }

// Pressed and disabled controls darken; disabled ones also fade.
ui::Color StateTint(const ui::Selectable& control, ui::Color color) {
  // Greyed, but as opaque as it was, so that nothing behind it shows through.
  if (!control.interactable) {
    // Squeezes the channels into a narrow band: 0 becomes 0.16 and 1 becomes 0.71, so both dark
    // and light controls turn greyish.
    const auto grey = [](float channel) { return channel * 0.55f + 0.16f; };
    return {grey(color.r), grey(color.g), grey(color.b), color.a};
  }
  if (control.pressed) return {color.r * 0.8f, color.g * 0.8f, color.b * 0.8f, color.a};
  return color;
}

// Negative amounts grow the rect, which the dropdown list uses for its shadow.
LocalRect Inset(LocalRect rect, float dx, float dy) {
  return {rect.x + dx, rect.y + dy, rect.width - 2 * dx, rect.height - 2 * dy};
}

// Local space has its origin at the pivot. A 200 x 100 widget with its pivot at (0.5, 0.5) gives x
// = -100 and y = -50.
LocalRect LocalBounds(const ui::Widget& widget) {
  const ui::Vec2 size = widget.Size();
  return {-widget.rect.pivot.x * size.x, -widget.rect.pivot.y * size.y, size.x, size.y};
}

// The upright box around the four transformed corners. For a rotated rect it is larger than the
// rect itself: a square of 100 turned by 45 degrees gives about 141 x 141.
ClipRect CanvasBounds(const ui::Affine& transform, LocalRect rect) {
  const ui::Vec2 corners[] = {transform.Apply({rect.x, rect.y}), transform.Apply({rect.Right(), rect.y}),
                              transform.Apply({rect.Right(), rect.Bottom()}),
                              transform.Apply({rect.x, rect.Bottom()})};
  ClipRect bounds{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const ui::Vec2& p : corners) {
    bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x),
              std::max(bounds.bottom, p.y)};
  }
  return bounds;
}

// The scroll views a widget sits in clip it to the overlap of their rects.
std::optional<ClipRect> ClipFor(const ui::Widget& widget) {
  // Stays empty without a scroll view above, which means no clipping. The walk starts at the
  // parent, so a scroll view is not clipped by its own rect.
  std::optional<ClipRect> clip;
  for (const ui::Widget* up = widget.parent(); up; up = up->parent()) {
    if (up->kind() != ui::WidgetKind::ScrollView) continue;
    const ClipRect bounds = CanvasBounds(up->WorldTransform(), LocalBounds(*up));
    clip = clip ? clip->Intersect(bounds) : bounds;
  }
  return clip;
}

// Rotation and skew are ruled out because the bounds of a tilted rect can cover the canvas while
// its corners stay bare.
bool CoversCanvas(const ui::Affine& transform, LocalRect rect) {
  const bool upright = transform.b == 0 && transform.c == 0;
  const ClipRect bounds = CanvasBounds(transform, rect);
  return upright && bounds.left <= 0 && bounds.top <= 0 && bounds.right >= ui::kCanvasWidth &&
         bounds.bottom >= ui::kCanvasHeight;
}

// The sprite an image shows without a picture names the frame its picture is cut to.
constexpr float kFrameRadius = 28;  // of the rounded sprites, in canvas units

// Other sprite names give no mask, and the picture is then drawn as a plain rectangle.
std::optional<Mask> MaskOf(const ui::Image& image) {
  if (image.sprite == "circle") return Mask::Circle;
  if (image.sprite == "panel") return Mask::RoundedSquare;
  return std::nullopt;
}

// A widget does not count as inside itself.
bool IsInside(const ui::Widget& ancestor, const ui::Widget& widget) {
  for (const ui::Widget* up = widget.parent(); up; up = up->parent()) {
    if (up == &ancestor) return true;
  }
  return false;
}

}  // namespace

void WidgetPainter::Paint(const ui::Canvas& canvas, DrawList& list, float pixelsPerUnit) {
  std::vector<const ui::ScrollView*> open;  // scroll views whose indicator follows their content
  const ui::Dropdown* expanded = nullptr;
  // The open views form a stack with the innermost last. Before the next widget is painted, each
  // view that does not contain it is finished: its indicator is drawn over its content and it is
  // popped. A null next finishes them all.
  const auto closeViews = [&](const ui::Widget* next) {
    while (!open.empty() && (!next || !IsInside(*open.back(), *next))) {
      list.SetClip(ClipFor(*open.back()));
      PaintScrollIndicator(*open.back(), list);
      open.pop_back();
    }
  };
  for (const ui::Widget* widget : canvas.DrawOrder()) {
    closeViews(widget);
    // Must follow closeViews, which leaves the clip of a finished view behind.
    list.SetClip(ClipFor(*widget));
    Context context{list, widget->WorldTransform(), LocalBounds(*widget), pixelsPerUnit,
                    canvas.editing() == widget};
    PaintWidget(*widget, context);
    // Pushed after its own turn, so the view stays open while the widgets inside it are painted.
    if (widget->kind() == ui::WidgetKind::ScrollView)
      open.push_back(static_cast<const ui::ScrollView*>(widget));
    const auto* dropdown = dynamic_cast<const ui::Dropdown*>(widget);
    // With several expanded dropdowns, the last in drawing order gets its list painted.
    if (dropdown && dropdown->expanded) expanded = dropdown;
  }
  closeViews(nullptr);
  // The list hangs below its dropdown and may reach beyond the scroll views around it, so it is
  // painted unclipped and after all widgets.
  list.SetClip(std::nullopt);
  if (expanded) PaintDropdownList(*expanded, list, pixelsPerUnit);
}

// The casts rely on kind() matching the widget's real class. A scroll view paints nothing here; it
// shows only through its clip and its indicator.
void WidgetPainter::PaintWidget(const ui::Widget& widget, Context& context) {
  switch (widget.kind()) {
    case ui::WidgetKind::Panel: {
      const auto& panel = static_cast<const ui::Panel&>(widget);
      if (!panel.sprite.empty()) Sprite(context, panel.sprite, context.rect, panel.color);
      break;
    }
    case ui::WidgetKind::Label:
      return PaintLabel(static_cast<const ui::Label&>(widget), context);
    case ui::WidgetKind::Image:
      return PaintImage(static_cast<const ui::Image&>(widget), context);
    case ui::WidgetKind::Button:
      return PaintButton(static_cast<const ui::Button&>(widget), context);
    case ui::WidgetKind::Toggle:
      return PaintToggle(static_cast<const ui::Toggle&>(widget), context);
    case ui::WidgetKind::Slider:
      return PaintSlider(static_cast<const ui::Slider&>(widget), context);
    case ui::WidgetKind::InputField:
      return PaintInputField(static_cast<const ui::InputField&>(widget), context);
    case ui::WidgetKind::Dropdown:
      return PaintDropdown(static_cast<const ui::Dropdown&>(widget), context);
    case ui::WidgetKind::ScrollView:
      break;
  }
}

void WidgetPainter::Sprite(Context& context, std::string_view name, LocalRect rect, ui::Color color) {
  const desktop::Sprite& sprite = sprites_.Get(name);
  // An opaque plain sprite over the whole canvas becomes the background colour instead of a quad.
  // This holds only while the list has no vertices, since a background cannot cover what was drawn
  // before it.
  if (context.list.vertices().empty() && sprites_.IsPlain(sprite) && color.a >= 1 &&
      CoversCanvas(context.transform, rect)) {
    context.list.SetBackground(color);
    return;
  }
  context.list.SetTexture({sprite.region.page, -1});
  DrawSliced(context.list, context.transform, rect, sprite, pageSize_, PackColor(color));
}

void WidgetPainter::Text(Context& context, std::string_view text, float fontSize, ui::Alignment alignment,
                         LocalRect box, ui::Color color, bool wrap) {
  // Skips the layout work for text that would not show.
  if (text.empty() || color.a <= 0) return;
  // The layout is made for the size of the same box that Draw receives, as TextPainter requires.
  const shaping::TextStyle style{fontSize, alignment, wrap, {box.width, box.height}};
  text_.Draw(context.list, text_.Layout(text, style), context.transform, box, color, context.pixelsPerUnit);
}

void WidgetPainter::PaintLabel(const ui::Label& label, Context& context) {
  // The caption of a control that cannot be used fades with it.
  ui::Color color = label.color;
  // Only the nearest selectable ancestor decides, so the search stops there whether or not it is
  // usable. A caption with alpha 0.8 drops to 0.44 under a disabled control.
  for (const ui::Widget* up = label.parent(); up; up = up->parent()) {
    if (up->IsSelectable()) {
      if (!up->Interactable()) color.a *= 0.55f;
      break;
    }
  }
  // A fit replaces the text, the size and the wrapping together, since they were worked out as
  // one.
  if (const ui::TextFit* fit = label.Fitted()) {
    Text(context, fit->text, fit->fontSize, label.alignment, context.rect, color, fit->wrap);
  } else {
    Text(context, label.text, label.fontSize, label.alignment, context.rect, color, label.wrap);
  }
}

void WidgetPainter::PaintButton(const ui::Button& button, Context& context) {
  // Without a sprite the button draws nothing.
  if (!button.sprite.empty()) Sprite(context, button.sprite, context.rect, StateTint(button, button.color));
}

void WidgetPainter::PaintImage(const ui::Image& image, Context& context) {
  if (image.picture) return PaintPicture(image, context);
  // Unlike a panel or button, an image without a sprite name still shows, as the "white" sprite in
  // its colour.
  const desktop::Sprite& sprite = sprites_.Get(image.sprite.empty() ? "white" : image.sprite);
  LocalRect rect = context.rect;
  if (image.preserveAspect) {
    rect = FitAspect(rect, static_cast<float>(sprite.region.width), static_cast<float>(sprite.region.height));
  }
  const std::uint32_t rgba = PackColor(image.color);
  context.list.SetTexture({sprite.region.page, -1});
  switch (image.fillMethod) {
    case ui::FillMethod::None:
      return DrawSliced(context.list, context.transform, rect, sprite, pageSize_, rgba);
    case ui::FillMethod::Horizontal:
      // A sliced bar keeps its rounded ends as it fills.
      if (sprite.Sliced()) {
        // The rect is narrowed and then sliced again, so a 200 wide bar at 0.25 is drawn as a
        // complete bar 50 wide.
        rect.width *= std::clamp(image.fillAmount, 0.0f, 1.0f);
        return DrawSliced(context.list, context.transform, rect, sprite, pageSize_, rgba);
      }
      // An unsliced sprite keeps its full rect, and the fill amount is passed on separately.
      return DrawHorizontalFill(context.list, context.transform, rect, SpriteUv(sprite, pageSize_),
                                image.fillAmount, rgba);
    case ui::FillMethod::Radial:
      return DrawRadialFill(context.list, context.transform, rect, SpriteUv(sprite, pageSize_),
                            image.fillAmount, rgba);
  }
}

// Needs a non-null picture. The bytes must match the size exactly, so 64 x 64 needs 16384; the
// cast comes first so that the product is not computed in int. The pointer is put into
// reportedPictures_ only when invalid, and a repeated insert fails, so the log gets one line per
// picture rather than one per frame.
bool WidgetPainter::PictureValid(const ui::Image& image) {
  const ui::Picture& picture = *image.picture;
  const bool valid = picture.width > 0 && picture.height > 0 &&
                     picture.rgba.size() == static_cast<std::size_t>(picture.width) * picture.height * 4;
  if (!valid && reportedPictures_.insert(&picture).second) {
    log_.Line("pictures: '" + image.name() + "' has no usable pixels (" + std::to_string(picture.width) +
              "x" + std::to_string(picture.height) + ", " + std::to_string(picture.rgba.size()) +
              " bytes); a placeholder is shown");
  }
  return valid;
}

void WidgetPainter::PaintPicture(const ui::Image& image, Context& context) {
  if (!PictureValid(image)) {
    Sprite(context, "panel", context.rect, Times(image.color, {0.29f, 0.33f, 0.4f, 1}));
    // The cross takes 40% of the shorter side. In a 200 x 100 rect, side is 40, and insetting the
    // 100 wide square by 30 all round leaves that size.
    const float side = std::min(context.rect.width, context.rect.height) * 0.4f;
    const LocalRect mark = FitAspect(context.rect, 1, 1);
    Sprite(context, "cross", Inset(mark, (mark.width - side) / 2, (mark.height - side) / 2), palette::kMuted);
    return;
  }
  const ui::Picture& picture = *image.picture;
  LocalRect rect = context.rect;
  // Comes after the validity check, so a picture with a wrong byte count never reaches the texture
  // code.
  context.list.SetTexture(context.list.PictureTexture(image.picture));
  // A photo in a round or rounded frame is cut to the frame's shape and fills it.
  if (const std::optional<Mask> mask = MaskOf(image); mask && image.fillMethod == ui::FillMethod::None) {
    // Here the aspect is kept by choosing a part of the picture, not by shrinking the rect, so the
    // frame stays filled.
    const UvRect uv = image.preserveAspect ? CoverUv(rect, static_cast<float>(picture.width),
                                                     static_cast<float>(picture.height))
                                           : UvRect{};
    return DrawMasked(context.list, context.transform, rect, uv, *mask, kFrameRadius, PackColor(image.color));
  }
  // A framed picture with a fill method also comes this way and is drawn without the mask.
  if (image.preserveAspect) {
    rect = FitAspect(rect, static_cast<float>(picture.width), static_cast<float>(picture.height));
  }
  const std::uint32_t rgba = PackColor(image.color);
  // The uv spans the whole texture, unlike a sprite's, which is only a region of its page.
  const UvRect whole{0, 0, 1, 1};
  switch (image.fillMethod) {
    case ui::FillMethod::None:
      return DrawRect(context.list, context.transform, rect, whole, rgba);
    case ui::FillMethod::Horizontal:
      return DrawHorizontalFill(context.list, context.transform, rect, whole, image.fillAmount, rgba);
    case ui::FillMethod::Radial:
      return DrawRadialFill(context.list, context.transform, rect, whole, image.fillAmount, rgba);
  }
}

void WidgetPainter::PaintToggle(const ui::Toggle& toggle, Context& context) {
  const float side = std::min(context.rect.width, context.rect.height);
  // A square at the left edge, centred vertically: a 200 x 60 toggle gets a 60 x 60 box and leaves
  // the rest free.
  const LocalRect box{context.rect.x, context.rect.y + (context.rect.height - side) / 2, side, side};
  if (toggle.isOn) {
    Sprite(context, "panel", box, StateTint(toggle, Times(toggle.color, palette::kAccent)));
    // The inset is 14% of the side, so a box of 60 holds a checkmark of 43.2.
    Sprite(context, "checkmark", Inset(box, side * 0.14f, side * 0.14f), StateTint(toggle, {1, 1, 1, 1}));
  } else {
    Sprite(context, "panel", box, StateTint(toggle, toggle.color));
    Sprite(context, "frame", box, StateTint(toggle, palette::kLine));
  }
}

void WidgetPainter::PaintSlider(const ui::Slider& slider, Context& context) {
  const LocalRect& rect = context.rect;
  const float range = slider.maxValue - slider.minValue;
  // An empty range would divide by zero, so it counts as 0. A value of 30 between 20 and 60 gives
  // 0.25, and values outside the range stop at the ends.
  const float t = range != 0 ? std::clamp((slider.value - slider.minValue) / range, 0.0f, 1.0f) : 0;
  const float trackHeight = std::clamp(rect.height * 0.4f, 8.0f, 24.0f);
  const LocalRect track{rect.x, rect.y + (rect.height - trackHeight) / 2, rect.width, trackHeight};
  Sprite(context, "fillBar", track, StateTint(slider, palette::kTrack));
  // A slider left at the default colour takes the accent colour.
  const ui::Color fill = slider.color == ui::Color{} ? palette::kAccent : slider.color;
  if (t > 0)
    Sprite(context, "fillBar", {track.x, track.y, track.width * t, track.height}, StateTint(slider, fill));
  // The knob is taller than the widget, 48 for a height of 40, and never below 32. Its centre runs
  // from edge to edge, so it sticks out by half its width at both ends.
  const float knob = std::max(rect.height * 1.2f, 32.0f);
  const LocalRect handle{rect.x + rect.width * t - knob / 2, rect.y + (rect.height - knob) / 2, knob, knob};
  Sprite(context, "knob", handle, StateTint(slider, {1, 1, 1, 1}));
}

void WidgetPainter::PaintInputField(const ui::InputField& field, Context& context) {
  const LocalRect& rect = context.rect;
  Sprite(context, "panel", rect, StateTint(field, field.color));
  Sprite(context, "frame", rect, context.editing ? palette::kAccent : palette::kLine);
  // Narrow fields get less padding: a width of 80 gives 10, and from 192 on it stays at 24.
  const float padding = std::min(24.0f, rect.width / 8);
  // Kept so that the field's own clip can be narrowed for the text and then put back. Text that
  // does not fit is cut at half the padding, before it reaches the frame.
  const std::optional<ClipRect> outer = context.list.clip();
  const ClipRect inner = CanvasBounds(context.transform, Inset(rect, padding / 2, 0));
  context.list.SetClip(outer ? outer->Intersect(inner) : inner);
  const bool empty = field.text.empty();
  Text(context, empty ? field.placeholder : field.text, field.fontSize, ui::Alignment::Left,
       Inset(rect, padding, 0), empty ? palette::kMuted : palette::kInk);
  context.list.SetClip(outer);
}

void WidgetPainter::PaintDropdown(const ui::Dropdown& dropdown, Context& context) {
  const LocalRect& rect = context.rect;
  Sprite(context, "panel", rect, StateTint(dropdown, dropdown.color));
  Sprite(context, "frame", rect, dropdown.expanded ? palette::kAccent : palette::kLine);
  const float padding = std::min(24.0f, rect.width / 8);
  const float arrow = std::min(rect.height * 0.34f, 28.0f);
  const LocalRect arrowRect{rect.Right() - padding - arrow * 1.6f, rect.y + (rect.height - arrow) / 2,
                            arrow * 1.6f, arrow};
  Sprite(context, "arrowDown", arrowRect, StateTint(dropdown, palette::kInk));
  // Leaves one padding before the caption and one between it and the arrow. At 400 x 60 the arrow
  // starts at 343.36 from the left edge, so the caption is 295.36 wide and ends 24 before it.
  const LocalRect caption{rect.x + padding, rect.y, arrowRect.x - rect.x - 2 * padding, rect.height};
  Text(context, dropdown.Caption(), dropdown.fontSize, ui::Alignment::Left, caption, palette::kInk);
}

void WidgetPainter::PaintDropdownList(const ui::Dropdown& dropdown, DrawList& list, float pixelsPerUnit) {
  Context context{list, dropdown.WorldTransform(), LocalBounds(dropdown), pixelsPerUnit};
  // The last page may be short: 10 options from index 7 with 5 visible give 3 rows. A first index
  // past the end gives 0. visibleOptions must not be negative, because std::clamp needs its lower
  // bound to be no greater than the upper.
  const int count = std::clamp(static_cast<int>(dropdown.options.size()) - dropdown.firstVisibleOption, 0,
                               dropdown.visibleOptions);
  if (count == 0) return;
  const LocalRect box = context.rect;
  const LocalRect area{box.x, box.Bottom(), box.width, dropdown.optionHeight * static_cast<float>(count)};
  // Grows past the list on all sides and is drawn first, so that only its rim shows around the
  // panel.
  Sprite(context, "shadow", Inset(area, -22, -18), palette::kShadow);
  Sprite(context, "panel", area, {1, 1, 1, 1});
  const float padding = std::min(24.0f, box.width / 8);
  for (int row = 0; row < count; ++row) {
    const int index = dropdown.firstVisibleOption + row;
    const LocalRect line{area.x, area.y + dropdown.optionHeight * static_cast<float>(row), area.width,
                         dropdown.optionHeight};
    // Compares the option's index, not its row, so the highlight scrolls with the list. It is
    // drawn before the text to lie beneath it.
    if (index == dropdown.value)
      Sprite(context, "panel", Inset(line, 6, 4), WithAlpha(palette::kAccent, 0.16f));
    Text(context, dropdown.options[static_cast<std::size_t>(index)], dropdown.fontSize, ui::Alignment::Left,
         Inset(line, padding, 0), palette::kInk);
  }
  const auto total = static_cast<float>(dropdown.options.size());
  // No thumb when all options are shown; this also keeps the divisor below above zero.
  if (total <= static_cast<float>(count)) return;
  // Leaves 6 units free at both ends. With 5 of 10 options at a height of 60, travel is 288 and
  // the thumb 144; at first option 5, top is 144 and the thumb ends 6 above the bottom.
  const float travel = area.height - 12;
  const float thumb = std::max(travel * static_cast<float>(count) / total, 24.0f);
  const float top = (travel - thumb) * static_cast<float>(dropdown.firstVisibleOption) /
                    (total - static_cast<float>(count));
  Sprite(context, "fillBar", {area.Right() - 12, area.y + 6 + top, 6, thumb},
         WithAlpha(palette::kMuted, 0.6f));
}

void WidgetPainter::PaintScrollIndicator(const ui::ScrollView& view, DrawList& list) {
  const ui::Widget* content = view.content();
  const LocalRect rect = LocalBounds(view);
  // The half unit of slack keeps tiny size differences from showing an indicator. Past this check
  // the content is taller than the view, so the division for travel is sound.
  if (!content || content->Size().y <= rect.height + 0.5f) return;
  const float contentHeight = content->Size().y;
  // The thumb's share of the view matches the view's share of the content: 400 of 1600 gives 100.
  // The minimum of 48 keeps it visible for very long content.
  const float thumb = std::max(rect.height * rect.height / contentHeight, 48.0f);
  // Maps the scroll offset to the room left for the thumb. In that example an offset of 600 out of
  // 1200 gives (400 - 12 - 100) / 2 = 144.
  const float travel = (rect.height - 12 - thumb) * view.scrollOffset / (contentHeight - rect.height);
  // The scale matters only for text, and none is drawn here, so 1 will do.
  Context context{list, view.WorldTransform(), rect, 1};
  Sprite(context, "fillBar", {rect.Right() - 14, rect.y + 6 + travel, 8, thumb}, {1, 1, 1, 0.45f});
}

}  // namespace ww::desktop
