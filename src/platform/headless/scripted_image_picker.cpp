// The scripted picker: the answer given beforehand reaches the game one poll after it opens.
#include "platform/headless/scripted_image_picker.h"

namespace ww::headless {

std::shared_ptr<const services::ImagePick> ScriptedImagePicker::Open(services::ImageSource) {
  if (open_) open_->status = services::ImagePick::Status::Canceled;
  open_ = std::make_shared<services::ImagePick>();
  if (!answer_) log_.Line("image picker: no answer was given, so it cancels");
  pending_ = answer_.value_or(std::nullopt);
  answer_.reset();
  return open_;
}

void ScriptedImagePicker::Poll(double) {
  if (!open_) return;
  if (pending_) {
    open_->path = *pending_;
    open_->status = services::ImagePick::Status::Picked;
  } else {
    open_->status = services::ImagePick::Status::Canceled;
  }
  open_.reset();
  pending_.reset();
}

}  // namespace ww::headless
