// How a label's text fits its rect: the rule every label follows (shrink to a minimum size, then
// wrap, then cut with an ellipsis) and the service that measures it with real fonts.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/service.h"
#include "platform/ui/geometry.h"

namespace ww::ui {

enum class Alignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// The smallest size a label shrinks to, as a share of its own size, unless its layout names one.
inline constexpr float kDefaultMinFontShare = 0.5f;

struct FitRequest {
  std::string_view text;  // may hold colour tags
  float fontSize = 36;
  float minFontSize = 18;
  bool wrap = true;  // whether the label may break its text into lines
  Vec2 box{0, 0};    // the label's size; 0 leaves that direction unbounded
  Alignment alignment = Alignment::Center;
};

struct TextFit {
  std::string text;  // what is drawn: the whole text, or its start followed by "…"
  float fontSize = 36;
  bool wrap = false;  // drawn broken into lines
  bool fits = true;   // the whole text is drawn inside the box
  friend bool operator==(const TextFit&, const TextFit&) = default;
};

class TextFitter : public core::Service {
 public:
  virtual TextFit Fit(const FitRequest& request) = 0;
};

}  // namespace ww::ui
