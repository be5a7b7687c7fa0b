// The showcase: sounds and pictures are made here in code, so the scene needs no asset files.
#include "scenes/showcase_scene.h"

#include <array>
#include <cmath>
#include <numbers>

#include "platform/core/app.h"
#include "platform/core/scene.h"

namespace ww::scenes {
namespace {

constexpr std::array<const char*, 10> kNames{"Ana",   "Béla", "Zsófi", "Ömer",    "Léa",
                                             "Yusuf", "Noa",  "Priya", "Somchai", "Mei"};
constexpr std::array<const char*, 4> kRoles{"Speaker", "Listener", "Guard", "Cultist"};
constexpr std::array<const char*, 8> kMarkerColors{"#ff5c45", "#ffd166", "#34d399", "#60a5fa",
                                                   "#c084fc", "#f472b6", "#2dd4bf", "#fb923c"};

constexpr float kTimerSeconds = 12;
constexpr float kRowHeight = 72;

// A tone of frequency rising to twice itself, fading out: a short, friendly click.
std::shared_ptr<const services::AudioClip> Blip() {
  auto clip = std::make_shared<services::AudioClip>();
  clip->name = "blip";
  // 0.18 seconds of sound. Multiplying before dividing keeps the integer arithmetic from rounding
  // 18 / 100 to 0.
  const int frames = clip->sampleRate * 18 / 100;
  double phase = 0;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / frames;
    // The pitch climbs from 660 to 1320 Hz, so the phase is summed sample by sample. Multiplying
    // the current frequency by the elapsed time instead would make the pitch rise too far.
    phase += 2 * std::numbers::pi * (660 + 660 * t) / clip->sampleRate;
    // Starts from silence over the first 200 samples, which avoids a crack at the start, and has
    // decayed to exp(-5), under one percent, at the end.
    const double envelope = std::exp(-5 * t) * std::min(1.0, i / 200.0);
    // A peak of 9000 stays well inside the 16-bit range of 32767, so the cast cannot overflow.
    clip->samples.push_back(static_cast<std::int16_t>(std::sin(phase) * envelope * 9000));
  }
  return clip;
}

// Two seconds of a soft arpeggio that loops without a seam.
std::shared_ptr<const services::AudioClip> Arpeggio() {
  auto clip = std::make_shared<services::AudioClip>();
  clip->name = "arpeggio";
  const double notes[] = {261.63, 329.63, 392.0, 493.88};
  // Half a second for each of the four notes gives the two seconds.
  const int perNote = clip->sampleRate / 2;
  for (double frequency : notes) {
    for (int i = 0; i < perNote; ++i) {
      // Here t is in seconds and restarts with each note, unlike the 0 to 1 fraction in Blip. A
      // note has fallen to exp(-2), about 0.14, when the next one begins from silence.
      const double t = static_cast<double>(i) / clip->sampleRate;
      const double envelope = std::exp(-4 * t) * std::min(1.0, i / 300.0);
      clip->samples.push_back(
          static_cast<std::int16_t>(std::sin(2 * std::numbers::pi * frequency * t) * envelope * 5000));
    }
  }
  return clip;
}

// A warm diagonal gradient with a sun, the stand-in for a photo.
std::shared_ptr<ui::Picture> Sunset() {
  auto picture = std::make_shared<ui::Picture>();
  picture->width = 320;
  picture->height = 180;
  for (int y = 0; y < picture->height; ++y) {
    for (int x = 0; x < picture->width; ++x) {
      // Depends on y alone, so the colour changes from row to row: 0 in the top row, 0.5 in row
      // 90.
      const float t = static_cast<float>(y) / picture->height;
      // Either 1 or 0, so the disc of radius 38 has a hard edge and replaces the gradient
      // completely.
      const float sun = std::hypot(x - 220.0f, y - 110.0f) < 38 ? 1.0f : 0.0f;
      const auto channel = [&](float top, float bottom, float lit) {
        // In row 90 outside the sun, green is 140 + (60 - 140) * 0.5 = 100 and blue is 90 + (140 -
        // 90) * 0.5 = 115.
        return static_cast<std::uint8_t>(std::lround((top + (bottom - top) * t) * (1 - sun) + lit * sun));
      };
      picture->rgba.insert(picture->rgba.end(),
                           {channel(255, 120, 255), channel(140, 60, 230), channel(90, 140, 150), 255});
    }
  }
  return picture;
}

}  // namespace

void ShowcaseController::Awake() {
  FillWard();
  // The handlers read blip_ and loop_ when they run, not when they are bound, so binding them
  // before MakeSounds does no harm.
  BindControls();
  ShowPictures();
  MakeSounds();
}

void ShowcaseController::FillWard() {
  ui::Widget& content = canvas_.Require<ui::Panel>("wardListContent");
  for (int i = 0; i < kWardSize; ++i) {
    // The key is the suffix of the widget names in this copy of the item, which is how the lookups
    // below find the marker, name and role of one row.
    const std::string key = std::to_string(i + 1);
    ui::Widget& item = canvas_.Instantiate("wardItem", content, key);
    item.rect.position = {0, static_cast<float>(i) * kRowHeight};
    // Every second row gets its own shade; if the colour does not parse, the item keeps the one it
    // has.
    if (i % 2 == 1) item.color = ui::ParseColor("#2c3750").value_or(item.color);
    canvas_.Require<ui::Image>("wardMarker" + key).color =
        ui::ParseColor(kMarkerColors[static_cast<std::size_t>(i) % kMarkerColors.size()])
            .value_or(ui::Color{});
    canvas_.Require<ui::Label>("wardName" + key).text =
        std::string(kNames[static_cast<std::size_t>(i) % kNames.size()]) + " " + key;
    canvas_.Require<ui::Label>("wardRole" + key).text = kRoles[static_cast<std::size_t>(i) % kRoles.size()];
  }
  // The rows are placed by hand, so the content height is set to match them: 40 * 72 = 2880.
  content.rect.size.y = kWardSize * kRowHeight;
  canvas_.Require<ui::Label>("wardCount").text = std::to_string(kWardSize) + " players";
}

void ShowcaseController::BindControls() {
  canvas_.OnClick("soundButton", [this] {
    ++plays;
    canvas_.Require<ui::Label>("soundCount").text = std::to_string(plays) + (plays == 1 ? " play" : " plays");
    // Without an audio service there is no source, but the click is still counted.
    if (blip_) blip_->Play();
  });
  canvas_.Require<ui::Toggle>("musicToggle").onValueChanged.push_back([this](bool on) {
    // Recorded before the test for a source, so the reflected value follows the toggle even
    // without sound.
    music = on;
    if (!loop_) return;
    if (on) {
      loop_->Play();
    } else {
      loop_->Stop();
    }
  });
  canvas_.Require<ui::Slider>("volumeSlider").onValueChanged.push_back([this](float value) {
    volume = value;
    canvas_.Require<ui::Label>("volumeText").text =
        "Volume " + std::to_string(std::lround(value * 100)) + "%";
    for (const auto& source : {blip_, loop_}) {
      if (source) source->SetVolume(value);
    }
  });
  canvas_.Require<ui::InputField>("nameInput").onEndEdit.push_back([this](const std::string& text) {
    typedName = text;
    canvas_.Require<ui::Label>("greetingText").text =
        text.empty() ? "Nobody has typed a name yet"
                     : "Welcome to the ward, <color=#ffd166>" + text + "</color>";
  });
  canvas_.Require<ui::Dropdown>("languageDropdown").onValueChanged.push_back([this](int value) {
    language = value;
  });
}

void ShowcaseController::ShowPictures() {
  canvas_.Require<ui::Image>("pictureImage").picture = Sunset();
  // What a failed download leaves: a size, and no pixels.
  auto broken = std::make_shared<ui::Picture>();
  broken->width = 640;
  broken->height = 480;
  canvas_.Require<ui::Image>("brokenImage").picture = broken;
}

void ShowcaseController::MakeSounds() {
  auto* audio = app().services().Find<services::Audio>();
  // Both sources then stay null, which is why the handlers test them before use.
  if (!audio) return;
  blip_ = audio->CreateSource();
  blip_->SetClip(Blip());
  loop_ = audio->CreateSource();
  loop_->SetClip(Arpeggio());
  loop_->SetLoop(true);
  // Gives the sources the starting volume, since the slider's handler only runs on a change. The
  // loop stays silent until the toggle is switched on.
  for (const auto& source : {blip_, loop_}) source->SetVolume(volume);
}

void ShowcaseController::Update() {
  const auto time = static_cast<float>(app().clock().time);
  // Runs from 12 down to just above 0 and starts again: at time 29 the remainder is 5 and 7
  // seconds are left.
  const float left = kTimerSeconds - std::fmod(time, kTimerSeconds);
  canvas_.Require<ui::Image>("timerFill").fillAmount = left / kTimerSeconds;
  // Rounding up shows 12 at the start and 1 in the last second, never 0.
  canvas_.Require<ui::Label>("timerText").text = std::to_string(static_cast<int>(std::ceil(left)));
  // Swings between 0.15 and 0.95, so the bar is never quite empty or full. Like the motions below
  // it is worked out from the clock, not added up per frame, so the frame rate does not change its
  // speed.
  canvas_.Require<ui::Image>("fillBar").fillAmount = 0.55f + 0.4f * std::sin(time * 0.8f);
  canvas_.Require<ui::Image>("spinningMarker").rect.rotation = time * 40;
  const float pulse = 1 + 0.1f * std::sin(time * 3);
  canvas_.Require<ui::Image>("pulsingRing").rect.scale = {pulse, pulse};
}

void ShowcaseController::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("plays", plays)
      .Add("music", music)
      .Add("volume", volume)
      .Add("typedName", typedName)
      .Add("language", language);
}

void BuildShowcaseScene(core::Scene& scene, const std::filesystem::path& layout) {
  auto& canvas = scene.Add<ui::Canvas>(ui::Canvas::kObjectName);
  // The layout must be in place before the controller, whose Awake requires its widgets by name.
  canvas.AddLayout(ui::Layout::Load(layout, scene.app()));
  scene.Add<ShowcaseController>("Showcase", canvas);
}

}  // namespace ww::scenes
