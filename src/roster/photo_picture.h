// Decoded photos as pictures the widgets show.
#pragma once

#include <memory>

#include "platform/codec/image.h"
#include "platform/ui/widgets.h"

namespace ww::roster {

// The whole image, RGB or RGBA, as an RGBA picture.
std::shared_ptr<const ui::Picture> ToPicture(const codec::Image& image);

}  // namespace ww::roster
