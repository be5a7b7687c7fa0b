// The death-sound recorder: press and hold its button to record from the microphone, release to
// hear the clip. It holds one clip at a time, recorded or loaded by the edit screen for the player
// whose screen is open, and writes it under that player's name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/services/audio.h"
#include "platform/ui/canvas.h"

namespace ww::text {
class Localization;
}

namespace ww::roster {

class RecordDeathSound : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "RecordDeathSound";
  static constexpr int kClipSeconds = 10;
  static constexpr int kSampleRate = 44100;
  // How long the record button says that there is no microphone.
  static constexpr double kMessageSeconds = 3;

  // Binds every recordButton and "PlayRecordedSound" of the screen. Without a text table (or
  // before its texts are in) the button shows English captions.
  RecordDeathSound(ui::WidgetScope screen, const text::Localization* localization,
                   std::string recordButton = "recordDeathSoundButton");

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void OnButtonDown();
  void OnButtonUp();
  // Runs when a recording ends at the button's release, after the preview started.
  std::function<void()> onRecorded;
  void PlayRecordedSound();
  // Writes the held clip to the sound file of playerName (the name-to-file rule); without a clip
  // it does nothing.
  void SaveSound();
  // Drops the held clip (ending a recording under way), so that a player's screen starts empty
  // and no clip outlives the screen it was made on.
  void ClearClip();

  std::string playerName;
  std::shared_ptr<const services::AudioClip> deathSound;
  std::shared_ptr<services::AudioSource> previewSound;

  void Reflect(core::Fields& fields) const override;

 private:
  core::Sequence ShowNoMicrophone();
  void SetButtonText(const std::string& field, const char* english);

  ui::WidgetScope screen_;
  const text::Localization* localization_;
  std::string recordButton_;
  std::vector<ui::Label*> buttonTexts_;
  bool recording_ = false;
};

}  // namespace ww::roster
