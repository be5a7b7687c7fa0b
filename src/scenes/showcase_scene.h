// A scene of every widget kind and of words in every script the game shows, with a controller
// that plays sounds, fills a scroll view with forty ward members and keeps the gallery moving.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/services/audio.h"
#include "platform/ui/canvas.h"

namespace ww::scenes {

class ShowcaseController : public core::Behaviour {
 public:
  static constexpr int kWardSize = 40;

  explicit ShowcaseController(ui::Canvas& canvas) : canvas_(canvas) {}

  void Awake() override;
  void Update() override;
  void Reflect(core::Fields& fields) const override;

  int plays = 0;
  bool music = false;
  float volume = 0.7f;
  std::string typedName;
  int language = 0;

 private:
  void FillWard();
  void BindControls();
  void ShowPictures();
  void MakeSounds();

  ui::Canvas& canvas_;
  std::shared_ptr<services::AudioSource> blip_;
  std::shared_ptr<services::AudioSource> loop_;
};

void BuildShowcaseScene(core::Scene& scene, const std::filesystem::path& layout);

}  // namespace ww::scenes
