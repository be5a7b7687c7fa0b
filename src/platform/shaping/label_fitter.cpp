// Sizes are tried from the label's own down to its minimum in steps of a thirty-second of it,
// by bisection, since a text that holds at one size holds at every smaller one.
#include "platform/shaping/label_fitter.h"

#include <cmath>

#include "platform/codec/utf8.h"

namespace ww::shaping {
namespace {

constexpr int kSteps = 32;          // between the label's size and nothing
constexpr float kSlack = 0.5f;      // canvas units a line may pass the box by, for rounding
constexpr float kInkHeight = 1.1f;  // ems a line's letters need; the leading above may pass the box
constexpr std::u32string_view kEllipsis = U"…";

float SizeAt(const ui::FitRequest& request, int step) {
  return std::max(request.fontSize * static_cast<float>(kSteps - step) / kSteps, request.minFontSize);
}

int LastStep(const ui::FitRequest& request) {
  int step = 0;
  while (step < kSteps && SizeAt(request, step) > request.minFontSize) ++step;
  return step;
}

// A box tall enough for two lines at the label's size holds a paragraph, which wraps before it
// shrinks; a one-line box keeps the text on one line as long as a smaller size allows.
bool HoldsParagraph(const ui::FitRequest& request, float lineHeight) {
  return request.wrap && request.box.y >= 2 * lineHeight;
}

bool IsMark(char32_t c) {
  const auto category = codec::Category(c);
  return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC ||
         category == UTF8PROC_CATEGORY_ME;
}

}  // namespace

bool LabelFitter::Holds(const MarkedText& text, float size, Try how, const ui::FitRequest& request) {
  const TextLayout layout = shaper_.Layout(text, {size, request.alignment, how.wrap, request.box});
  if (!how.brokenWords && layout.brokenWords > 0) return false;
  const float lines = static_cast<float>(layout.lines.size());
  const float height = (lines - 1) * layout.lineHeight + kInkHeight * size;
  const bool wide = request.box.x <= 0 || layout.extent.x <= request.box.x + kSlack;
  const bool tall = request.box.y <= 0 || height <= request.box.y + kSlack;
  return wide && tall;
}

std::optional<float> LabelFitter::LargestSize(const MarkedText& text, Try how,
                                              const ui::FitRequest& request) {
  int low = 0, high = LastStep(request);
  if (!Holds(text, SizeAt(request, high), how, request)) return std::nullopt;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (Holds(text, SizeAt(request, middle), how, request)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return SizeAt(request, low);
}

// The longest start of the text that holds at the smallest size with an ellipsis after it; the
// cut never separates a mark from its letter.
ui::TextFit LabelFitter::Ellipsis(const MarkedText& text, const ui::FitRequest& request) {
  const Try how{request.wrap, true};
  const auto cut = [&](std::size_t count) {
    MarkedText shown = text;
    shown.text.resize(count);
    shown.colors.resize(std::min(count, shown.colors.size()));
    shown.text += kEllipsis;
    shown.colors.push_back(MarkedText::kOwnColor);
    return shown;
  };
  std::size_t low = 0, high = text.text.size();
  while (low < high) {
    const std::size_t middle = (low + high + 1) / 2;
    if (Holds(cut(middle), request.minFontSize, how, request)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  while (low > 0 && low < text.text.size() && IsMark(text.text[low])) --low;
  MarkedText shown = cut(low);
  return {WriteMarkup(shown, shown.text.size()), request.minFontSize, request.wrap, false};
}

ui::TextFit LabelFitter::Fit(const ui::FitRequest& request) {
  const MarkedText text = ParseMarkup(request.text);
  if (text.text.empty()) return {std::string(request.text), request.fontSize, request.wrap, true};
  const float lineHeight = shaper_.Layout(text, {request.fontSize, request.alignment, false, {}}).lineHeight;
  if (!HoldsParagraph(request, lineHeight)) {
    if (const auto size = LargestSize(text, {false, false}, request))
      return {std::string(request.text), *size, false, true};
  }
  if (request.wrap) {
    if (const auto size = LargestSize(text, {true, false}, request))
      return {std::string(request.text), *size, true, true};
    if (Holds(text, request.minFontSize, {true, true}, request))
      return {std::string(request.text), request.minFontSize, true, true};
  }
  return Ellipsis(text, request);
}

}  // namespace ww::shaping
