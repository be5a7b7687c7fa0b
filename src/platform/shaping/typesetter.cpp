// One set of fonts per App, shared by the fitter and whatever draws.
#include "platform/shaping/typesetter.h"

#include <memory>

namespace ww::shaping {

Typesetter::Typesetter(const core::Log& log) : fonts_(log), shaper_(fonts_), fitter_(shaper_) {
  fonts_.AddDefaultFamilies();
}

Typesetter& InstallTypesetter(core::App& app) {
  if (auto* installed = dynamic_cast<Typesetter*>(app.services().Find<ui::TextFitter>())) return *installed;
  return app.services().Set<ui::TextFitter>(std::make_unique<Typesetter>(app.log()));
}

}  // namespace ww::shaping
