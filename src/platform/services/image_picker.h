// The system's image picker: a photo from the gallery or from the camera application, as a path.
#pragma once

#include <memory>
#include <string>

#include "platform/core/service.h"

namespace ww::services {

enum class ImageSource { kGallery, kCamera };

struct ImagePick {
  enum class Status { Open, Picked, Canceled };
  Status status = Status::Open;
  std::string path;  // the chosen file, set with Picked; nothing else is promised about it
};

// At most one picker is open: opening another cancels the one still open. Otherwise the handle
// changes only in Poll, between the game's frames.
class ImagePicker : public core::Service {
 public:
  virtual std::shared_ptr<const ImagePick> Open(ImageSource source) = 0;
  // Whether a camera application takes the photo of ImageSource::kCamera; where there is none
  // the game offers only its own camera view.
  virtual bool HasCameraApplication() const = 0;
};

}  // namespace ww::services
