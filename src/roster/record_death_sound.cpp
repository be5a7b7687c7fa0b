// Recording through the microphone service, previewing, and writing the 16-bit PCM WAV file.
#include "roster/record_death_sound.h"

#include "platform/codec/wav.h"
#include "platform/core/app.h"
#include "platform/services/microphone.h"
#include "platform/services/storage.h"
#include "platform/ui/widgets.h"
#include "roster/player_files.h"
#include "text/localization.h"

namespace ww::roster {
namespace {

// Runs one clip through press, release, preview and save. A press starts the microphone and puts
// its clip in deathSound; the release ends the recording, plays the clip and calls onRecorded.
// SaveSound and ClearClip work on that same clip, whether recorded or set from outside, and
// recording_ tells whether a release has anything to end.
constexpr const char* kIdleField = "holdToRecordDeathSoundButtonString";
constexpr const char* kIdleEnglish = "Hold to record a death sound";
constexpr const char* kPressedField = "holdToRecordDeathSoundButtonPressedString";
constexpr const char* kPressedEnglish = "Recording... let go to stop";
constexpr const char* kNoMicrophone = "No microphone found";

}  // namespace

RecordDeathSound::RecordDeathSound(ui::WidgetScope screen, const text::Localization* localization,
                                   std::string recordButton)
    : screen_(screen), localization_(localization), recordButton_(std::move(recordButton)) {}

void RecordDeathSound::Awake() {
  for (ui::Widget* button : screen_.FindAll(recordButton_)) {
    button->onPointerDown.push_back([this](const ui::PointerEvent&) { OnButtonDown(); });
    button->onPointerUp.push_back([this](const ui::PointerEvent&) { OnButtonUp(); });
    // A button without a label still records; it only has no caption to change.
    if (ui::Label* caption = ui::ChildLabel(*button)) buttonTexts_.push_back(caption);
  }
  screen_.OnEachClick("PlayRecordedSound", [this] { PlayRecordedSound(); });
}

void RecordDeathSound::Start() {
  // Without an audio service previewSound stays null: recording and saving still work, and
  // previews are skipped.
  if (auto* audio = app().services().Find<services::Audio>()) previewSound = audio->CreateSource();
}

void RecordDeathSound::OnDestroy() {
  // Ends the microphone directly instead of through OnButtonUp, so no preview starts and
  // onRecorded is not called during destruction.
  if (!recording_) return;
  if (auto* microphone = app().services().Find<services::Microphone>()) microphone->End();
}

void RecordDeathSound::OnButtonDown() {
  if (previewSound) previewSound->Stop();
  auto* microphone = app().services().Find<services::Microphone>();
  auto clip = microphone && microphone->Available() ? microphone->Start(kClipSeconds, kSampleRate) : nullptr;
  if (!clip) {
    // A held clip stays: recording silence over it would lose it for nothing.
    Log("no microphone to record the death sound from");
    // Stops the countdown of an earlier message. With presses at 0 and 2 seconds, the first would
    // otherwise restore the idle caption at 3, though the second message runs until 5.
    StopAllSequences();
    StartSequence(ShowNoMicrophone());
    return;
  }
  // A no-microphone message still waiting would otherwise put the idle caption back in the middle
  // of the recording.
  StopAllSequences();
  recording_ = true;
  deathSound = std::move(clip);
  SetButtonText(kPressedField, kPressedEnglish);
}

void RecordDeathSound::OnButtonUp() {
  // A release after a refused press, or a call from ClearClip with nothing recording, ends here
  // without a preview or callback.
  if (!recording_) return;
  recording_ = false;
  if (auto* microphone = app().services().Find<services::Microphone>()) microphone->End();
  PlayRecordedSound();
  SetButtonText(kIdleField, kIdleEnglish);
  if (onRecorded) onRecorded();
}

void RecordDeathSound::PlayRecordedSound() {
  if (!previewSound || !deathSound) return;
  previewSound->SetClip(deathSound);
  previewSound->Play();
}

core::Sequence RecordDeathSound::ShowNoMicrophone() {
  for (ui::Label* caption : buttonTexts_) caption->text = kNoMicrophone;
  co_await core::Seconds(kMessageSeconds);
  SetButtonText(kIdleField, kIdleEnglish);
}

void RecordDeathSound::SetButtonText(const std::string& field, const char* english) {
  // The reference keeps a temporary string alive to the end of the function, so the empty fallback
  // can be read in the loop.
  const std::string& text = localization_ ? localization_->Text(field) : std::string();
  for (ui::Label* caption : buttonTexts_) caption->text = text.empty() ? english : text;
}

void RecordDeathSound::SaveSound() {
  if (!deathSound) return;
  const std::string bytes =
      codec::EncodeWav({deathSound->channels, deathSound->sampleRate, deathSound->samples});
  // The caller sets playerName beforehand. An empty encoding is logged like a failed write, and
  // the clip stays held in both cases.
  const std::string file = SoundFileName(playerName);
  if (bytes.empty() || !app().Get<services::Storage>().Write(file, bytes)) {
    Log("cannot write the death sound " + file);
  }
}

void RecordDeathSound::ClearClip() {
  // Ending a recording starts its preview and calls onRecorded while the clip is still held, so
  // the stop and the reset must follow.
  OnButtonUp();
  if (previewSound) previewSound->Stop();
  deathSound.reset();
}

void RecordDeathSound::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("playerName", playerName).Add("hasDeathSound", deathSound != nullptr);
  fields.Add("deathSoundSeconds", deathSound ? deathSound->Length() : 0.0);
  fields.Add("recording", recording_).Add("previewPlaying", previewSound && previewSound->IsPlaying());
}

}  // namespace ww::roster
