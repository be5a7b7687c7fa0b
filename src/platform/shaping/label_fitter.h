// The fitting rule of labels measured with the fonts text is drawn with: the largest size down to
// the label's minimum that holds the text on its lines, then wrapped, then cut with an ellipsis.
#pragma once

#include <optional>

#include "platform/shaping/text_markup.h"
#include "platform/shaping/text_shaper.h"
#include "platform/ui/text_fit.h"

namespace ww::shaping {

class LabelFitter {
 public:
  explicit LabelFitter(TextShaper& shaper) : shaper_(shaper) {}

  ui::TextFit Fit(const ui::FitRequest& request);

 private:
  struct Try {
    bool wrap = false;
    bool brokenWords = false;  // whether a word longer than a line may break where it overflows
  };
  bool Holds(const MarkedText& text, float size, Try how, const ui::FitRequest& request);
  std::optional<float> LargestSize(const MarkedText& text, Try how, const ui::FitRequest& request);
  ui::TextFit Ellipsis(const MarkedText& text, const ui::FitRequest& request);

  TextShaper& shaper_;
};

}  // namespace ww::shaping
