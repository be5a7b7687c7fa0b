// Draws a canvas's widget tree into a draw list, in the canvas's drawing order: panels, images,
// buttons, labels, toggles, sliders, input fields, dropdowns, and scroll views that clip.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "platform/core/log.h"
#include "platform/desktop/draw_list.h"
#include "platform/desktop/shapes.h"
#include "platform/desktop/sprite_sheet.h"
#include "platform/desktop/text_painter.h"
#include "platform/ui/canvas.h"

namespace ww::desktop {

// The look of the widgets that have no sprite of their own.
namespace palette {
inline constexpr ui::Color kInk{0.114f, 0.145f, 0.2f, 1};     // #1d2533
inline constexpr ui::Color kAccent{1, 0.361f, 0.271f, 1};     // #ff5c45
inline constexpr ui::Color kMuted{0.541f, 0.58f, 0.651f, 1};  // #8a94a6
inline constexpr ui::Color kLine{0.835f, 0.859f, 0.898f, 1};  // #d5dbe5
inline constexpr ui::Color kTrack{0.0f, 0.0f, 0.0f, 0.28f};
inline constexpr ui::Color kShadow{0.0f, 0.0f, 0.0f, 0.35f};
}  // namespace palette

class WidgetPainter {
 public:
  WidgetPainter(const SpriteSheet& sprites, TextPainter& text, int pageSize, const core::Log& log)
      : sprites_(sprites), text_(text), pageSize_(pageSize), log_(log) {}

  // pixelsPerUnit: device pixels per canvas unit, so that text is rasterised at its shown size.
  void Paint(const ui::Canvas& canvas, DrawList& list, float pixelsPerUnit);

 private:
  struct Context {
    DrawList& list;
    ui::Affine transform;
    LocalRect rect;
    float pixelsPerUnit;
    bool editing = false;
  };

  void PaintWidget(const ui::Widget& widget, Context& context);
  void PaintImage(const ui::Image& image, Context& context);
  void PaintPicture(const ui::Image& image, Context& context);
  void PaintButton(const ui::Button& button, Context& context);
  void PaintLabel(const ui::Label& label, Context& context);
  void PaintToggle(const ui::Toggle& toggle, Context& context);
  void PaintSlider(const ui::Slider& slider, Context& context);
  void PaintInputField(const ui::InputField& field, Context& context);
  void PaintDropdown(const ui::Dropdown& dropdown, Context& context);
  void PaintDropdownList(const ui::Dropdown& dropdown, DrawList& list, float pixelsPerUnit);
  void PaintScrollIndicator(const ui::ScrollView& view, DrawList& list);

  void Sprite(Context& context, std::string_view name, LocalRect rect, ui::Color color);
  void Text(Context& context, std::string_view text, float fontSize, ui::Alignment alignment, LocalRect box,
            ui::Color color, bool wrap = false);
  // One line under the labels' fitting rule (shrink, then an ellipsis): a dropdown's caption and
  // options.
  void FittedLine(Context& context, std::string_view text, float fontSize, LocalRect box, ui::Color color);
  bool PictureValid(const ui::Image& image);

  const SpriteSheet& sprites_;
  TextPainter& text_;
  int pageSize_;
  const core::Log& log_;
  std::set<const ui::Picture*> reportedPictures_;
  ui::TextFitter* fitter_ = nullptr;  // the painted canvas's, while it is painted
  // Fits of dropdown lines, which are painted every frame; forgotten whole when it grows large.
  std::map<std::tuple<std::string, float, float, float>, ui::TextFit> lineFits_;
};

}  // namespace ww::desktop
