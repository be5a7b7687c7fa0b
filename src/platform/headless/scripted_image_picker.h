// An image picker answered by the test or script: the next opening returns a given path or cancels.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/log.h"
#include "platform/services/image_picker.h"

namespace ww::headless {

class ScriptedImagePicker : public services::ImagePicker {
 public:
  explicit ScriptedImagePicker(const core::Log& log) : log_(log) {}

  // Opening without an answer given cancels (logged), as a person closing the picker would.
  std::shared_ptr<const services::ImagePick> Open(services::ImageSource source) override;
  bool HasCameraApplication() const override { return true; }
  // Answers the open picker in the next Poll.
  void Poll(double unscaledDeltaTime) override;

  // What the next opening returns: a path, or nullopt to cancel.
  void Answer(std::optional<std::string> path) { answer_ = std::move(path); }

 private:
  const core::Log& log_;
  std::optional<std::optional<std::string>> answer_;
  std::shared_ptr<services::ImagePick> open_;
  std::optional<std::string> pending_;
};

}  // namespace ww::headless
