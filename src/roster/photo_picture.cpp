// RGB rows gain an opaque alpha; RGBA rows are taken as they are.
#include "roster/photo_picture.h"

namespace ww::roster {

std::shared_ptr<const ui::Picture> ToPicture(const codec::Image& image) {
  auto picture = std::make_shared<ui::Picture>();
  picture->width = image.width;
  picture->height = image.height;
  picture->version = 1;
  if (image.channels == 4) {
    picture->rgba = image.pixels;
    return picture;
  }
  picture->rgba.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
  for (std::size_t at = 0; at + 2 < image.pixels.size(); at += 3) {
    picture->rgba.insert(picture->rgba.end(),
                         {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], 255});
  }
  return picture;
}

}  // namespace ww::roster
