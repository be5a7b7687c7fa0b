// The App's fonts and shaper as one service, so that what a window draws and what a script
// measures come from the same text layout; it is also the App's label fitter.
#pragma once

#include "platform/core/app.h"
#include "platform/shaping/font_set.h"
#include "platform/shaping/label_fitter.h"
#include "platform/shaping/text_shaper.h"
#include "platform/ui/text_fit.h"

namespace ww::shaping {

class Typesetter : public ui::TextFitter {
 public:
  // Loads the default font families.
  explicit Typesetter(const core::Log& log);

  FontSet& fonts() { return fonts_; }
  TextShaper& shaper() { return shaper_; }
  ui::TextFit Fit(const ui::FitRequest& request) override { return fitter_.Fit(request); }

 private:
  FontSet fonts_;
  TextShaper shaper_;
  LabelFitter fitter_;
};

// The App's typesetter, installed as its text fitter the first time it is asked for.
Typesetter& InstallTypesetter(core::App& app);

}  // namespace ww::shaping
