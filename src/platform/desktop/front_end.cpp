// The loop: SDL events become pointer and keyboard input, App::Frame runs the game and calls the
// draw hook, the frame is swapped; without vsync the loop sleeps down to about 60 frames a second.
#include "platform/desktop/front_end.h"

#include <SDL.h>

#include <array>

#include "platform/desktop/png_file.h"

namespace ww::desktop {
namespace {

// Run repeats Step, which points the input router at the current canvas, hands it the waiting SDL
// events and then calls App::Frame. The draw hook set in Open leads from there to Draw, where
// Paint fills the draw list and the renderer puts it on the window. Capture shares Paint but takes
// its picture at a size of its own. Open must have succeeded before any of these run, since they
// use the window and renderer unchecked.
constexpr double kFrameCap = 1.0 / 62;

// Null when the app has no keyboard service or one of another type; the code below tests keyboard_
// before using it.
DesktopKeyboard* FindKeyboard(core::App& app) {
  return dynamic_cast<DesktopKeyboard*>(app.services().Find<services::Keyboard>());
}

// Letters count only with Ctrl or the GUI key held. A plain "a" gives nullopt here and reaches the
// keyboard as SDL_TEXTINPUT instead.
std::optional<DesktopKeyboard::Key> EditingKey(const SDL_Keysym& key) {
  using Key = DesktopKeyboard::Key;
  const bool command = (key.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
  switch (key.sym) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_a:
      return command ? std::optional(Key::SelectAll) : std::nullopt;
    case SDLK_c:
      return command ? std::optional(Key::Copy) : std::nullopt;
    case SDLK_x:
      return command ? std::optional(Key::Cut) : std::nullopt;
    case SDLK_v:
      return command ? std::optional(Key::Paste) : std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Members are built in the order the class declares them, which lets the painters take the atlas,
// glyphs and sprites made before them, and input_ take keyboard_ and overlay_. The keyboard is
// looked up only here, so the services have to be installed on the app first.
FrontEnd::FrontEnd(core::App& app)
    : app_(app),
      typesetter_(shaping::InstallTypesetter(app)),
      glyphs_(typesetter_.fonts(), atlas_),
      sprites_(atlas_, app.log()),
      text_(typesetter_.shaper(), glyphs_, sprites_, atlas_.pageSize()),
      widgets_(sprites_, text_, atlas_.pageSize(), app.log()),
      overlay_(sprites_, text_, atlas_.pageSize()),
      keyboard_(FindKeyboard(app)),
      input_(keyboard_, overlay_) {}

FrontEnd::~FrontEnd() {
  // The hook captures this, so it is removed before anything it draws with goes away. The two
  // renderers were built on the window's GL functions and are therefore released before the
  // window.
  app_.SetDrawHook(nullptr);
  world_.reset();
  renderer_.reset();
  window_.reset();
}

// The hook is set last, so a failed Open leaves the app without one; whatever was already created
// is released by the destructor.
bool FrontEnd::Open(const FrontEndOptions& options) {
  options_ = options;
  window_ = SdlWindow::Open(options.window, app_.log());
  if (!window_) return false;
  renderer_ = std::make_unique<GlRenderer>(window_->gl(), app_.log());
  if (!renderer_->Init(window_->gles())) return false;
  world_ = std::make_unique<WorldRenderer>(window_->gl(), app_.log());
  if (!world_->Init(window_->gles())) return false;
  // The world is looked up on each call, so a scene without one simply draws nothing under the
  // canvas.
  renderer_->underCanvas = [this](int framebufferHeight, const Letterbox& letterbox) {
    if (const auto* world = app_.FindAs<world::World>(world::World::kObjectName))
      world_->Draw(*world, framebufferHeight, letterbox);
  };
  app_.SetDrawHook([this] { Draw(); });
  return true;
}

int FrontEnd::Run() {
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  const Uint64 start = last;
  // There is no earlier frame to measure yet, so the first one is given a nominal sixtieth of a
  // second.
  double deltaTime = 1.0 / 60;
  while (Step(deltaTime)) {
    const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
    // Tested after Step, so at least one frame has run before the picture is taken, even with a
    // delay of 0.
    if (!options_.screenshot.empty() && elapsed >= options_.screenshotAfter) return TakeScreenshot() ? 0 : 1;
    const double busy = static_cast<double>(SDL_GetPerformanceCounter() - last) / frequency;
    // The cap is about 16.1 ms, so a frame that took 5 ms sleeps 11. A swap that waits for a 60 Hz
    // display takes longer than the cap and adds no sleep. The test also keeps a negative
    // difference out of the unsigned cast.
    if (busy < kFrameCap) SDL_Delay(static_cast<Uint32>((kFrameCap - busy) * 1000));
    // Read after the sleep, so deltaTime covers the whole frame, waiting included, and no time is
    // lost between frames.
    const Uint64 now = SDL_GetPerformanceCounter();
    deltaTime = static_cast<double>(now - last) / frequency;
    last = now;
  }
  return 0;
}

bool FrontEnd::Step(double deltaTime) {
  int width = 0, height = 0;
  window_->DrawableSize(width, height);
  const Letterbox letterbox = Letterbox::Fit(width, height);
  // Set before the events are polled, so they are placed by this frame's window size and canvas.
  input_.Target(app_.FindAs<ui::Canvas>(ui::Canvas::kObjectName), letterbox);
  if (keyboard_ && keyboard_->visible()) PlaceInputMethod(letterbox);
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
  app_.Frame(deltaTime);
  window_->Swap();
  // Both flags are read after the frame, so the one in which the player closes the window still
  // runs to its end.
  return !quit_ && !app_.quitRequested();
}

// The input method's candidate list opens below the overlay's field, not in a corner.
void FrontEnd::PlaceInputMethod(const Letterbox& letterbox) {
  const ui::Vec2 pixelsPerPoint = window_->PointsToPixels({1, 1});
  const LocalRect field = KeyboardOverlay::kField;
  // Goes from canvas units to drawable pixels and then to the window points SDL expects. With
  // scale 1.5, offset 20 and 2 pixels per point, canvas x 100 becomes (150 + 20) / 2 = 85. Sizes
  // pass offset 0, as the letterbox margin only shifts positions.
  const auto points = [&](float canvas, float offset, float perPoint) {
    return static_cast<int>((canvas * letterbox.scale + offset) / perPoint);
  };
  SDL_Rect rect{points(field.x, static_cast<float>(letterbox.x), pixelsPerPoint.x),
                points(field.y, static_cast<float>(letterbox.y), pixelsPerPoint.y),
                points(field.width, 0, pixelsPerPoint.x), points(field.height, 0, pixelsPerPoint.y)};
  const std::array<int, 4> placed{rect.x, rect.y, rect.w, rect.h};
  // This runs on each frame while the keyboard is visible; SDL is told only when the rectangle has
  // changed.
  if (placed == inputMethodRect_) return;
  inputMethodRect_ = placed;
  SDL_SetTextInputRect(&rect);
}

// Rebuilds list_ from nothing for both Draw and Capture. The overlay is added after the canvas so
// that it lies on top, and text_.EndFrame comes once all text has been painted.
void FrontEnd::Paint(float pixelsPerUnit, double time) {
  glyphs_.Refresh();
  list_.Clear();
  if (const auto* canvas = app_.FindAs<ui::Canvas>(ui::Canvas::kObjectName)) {
    widgets_.Paint(*canvas, list_, pixelsPerUnit);
  }
  if (keyboard_) overlay_.Paint(*keyboard_, list_, pixelsPerUnit, time);
  text_.EndFrame();
}

void FrontEnd::Draw() {
  int width = 0, height = 0;
  window_->DrawableSize(width, height);
  const Letterbox letterbox = Letterbox::Fit(width, height);
  Paint(letterbox.scale, app_.clock().unscaledTime);
  renderer_->Draw(list_, atlas_, width, height, letterbox);
}

std::optional<Pixels> FrontEnd::Capture(int width, int height) {
  // The scale comes from the requested size, not the window's, so glyphs and widgets are painted
  // for the picture being made.
  Paint(Letterbox::Fit(width, height).scale, app_.clock().unscaledTime);
  return renderer_->Capture(list_, atlas_, width, height);
}

bool FrontEnd::TakeScreenshot() {
  // Uses the canvas size, so the size of the window does not change the screenshot.
  const auto pixels = Capture(static_cast<int>(ui::kCanvasWidth), static_cast<int>(ui::kCanvasHeight));
  if (!pixels || !WritePng(options_.screenshot, *pixels)) {
    app_.log().Line("screenshot: cannot write " + options_.screenshot.string());
    return false;
  }
  app_.log().Line("screenshot: wrote " + options_.screenshot.string());
  return true;
}

void FrontEnd::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      HandleMouse(event);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      HandleTouch(event);
      break;
    case SDL_TEXTINPUT:
      if (keyboard_) keyboard_->Type(event.text.text);
      break;
    case SDL_TEXTEDITING:
      if (keyboard_) keyboard_->Compose(event.edit.text);
      break;
    case SDL_KEYDOWN:
      HandleKey(event);
      break;
    default:
      break;
  }
}

void FrontEnd::HandleMouse(const SDL_Event& event) {
  // SDL reports the mouse in window points, while the router is given drawable pixels; the two
  // differ on high-density displays.
  const auto pixel = [this](int x, int y) {
    return window_->PointsToPixels({static_cast<float>(x), static_cast<float>(y)});
  };
  // Touches also arrive as mouse events; they are taken as touches only.
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
      if (event.type == SDL_MOUSEBUTTONDOWN) return input_.Press(pixel(event.button.x, event.button.y));
      return input_.Release(pixel(event.button.x, event.button.y));
    case SDL_MOUSEMOTION:
      if (event.motion.which != SDL_TOUCH_MOUSEID) input_.Move(pixel(event.motion.x, event.motion.y));
      return;
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return;
      // With a flipped wheel SDL reports the opposite sign, so a preciseY of 1.5 is passed on as
      // -1.5.
      const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      return input_.Wheel(pixel(event.wheel.mouseX, event.wheel.mouseY), event.wheel.preciseY * flip);
    }
    default:
      return;
  }
}

// The first finger down drives the pointer until it lifts; others are ignored meanwhile.
void FrontEnd::HandleTouch(const SDL_Event& event) {
  int width = 0, height = 0;
  window_->DrawableSize(width, height);
  // Finger positions run from 0 to 1 across the window: 0.5 in a drawable 1280 pixels wide is
  // pixel 640.
  const ui::Vec2 pixel{event.tfinger.x * static_cast<float>(width),
                       event.tfinger.y * static_cast<float>(height)};
  const auto finger = static_cast<long>(event.tfinger.fingerId);
  // A second finger put down meanwhile fails all three tests. It does not take over when the first
  // lifts either, because only a new SDL_FINGERDOWN can claim the pointer.
  if (event.type == SDL_FINGERDOWN && touchFinger_ < 0) {
    touchFinger_ = finger;
    input_.Press(pixel);
  } else if (finger == touchFinger_ && event.type == SDL_FINGERMOTION) {
    input_.Move(pixel);
  } else if (finger == touchFinger_ && event.type == SDL_FINGERUP) {
    touchFinger_ = -1;
    input_.Release(pixel);
  }
}

void FrontEnd::HandleKey(const SDL_Event& event) {
  const SDL_Keysym& key = event.key.keysym;
  const bool altEnter = key.sym == SDLK_RETURN && (key.mod & KMOD_ALT);
  // Handled before the keyboard, so Alt+Enter switches fullscreen without also pressing Enter in
  // the text field.
  if (key.sym == SDLK_F11 || altEnter) return window_->ToggleFullscreen();
  if (!keyboard_ || !keyboard_->visible()) return;
  if (const auto editing = EditingKey(key)) keyboard_->Press(*editing, (key.mod & KMOD_SHIFT) != 0);
}

}  // namespace ww::desktop
