// The desktop front end of one App: the window, the real-time loop that drives App::Frame, input
// from mouse, touch and keyboard, drawing of the scene's canvas and the keyboard overlay, and
// screenshots.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/core/app.h"
#include "platform/desktop/atlas.h"
#include "platform/desktop/draw_list.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/glyph_cache.h"
#include "platform/desktop/input_router.h"
#include "platform/desktop/keyboard_overlay.h"
#include "platform/desktop/sdl_window.h"
#include "platform/desktop/sprite_sheet.h"
#include "platform/desktop/text_painter.h"
#include "platform/desktop/widget_painter.h"
#include "platform/desktop/world_renderer.h"
#include "platform/shaping/typesetter.h"

union SDL_Event;

namespace ww::desktop {

struct FrontEndOptions {
  WindowOptions window;
  std::filesystem::path screenshot;  // empty: run until the window closes
  double screenshotAfter = 1.0;      // seconds of real time
};

class FrontEnd {
 public:
  explicit FrontEnd(core::App& app);
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // Opens the window and readies the renderer; false (logged) when there is no window or GL.
  bool Open(const FrontEndOptions& options);
  // Runs frames in real time until the window closes or the screenshot is written; the exit code.
  int Run();
  // One frame of deltaTime seconds: input, App::Frame (which draws), then the swap. False once
  // the player closed the window or the game asked to quit (App::Quit).
  bool Step(double deltaTime);
  // The current scene drawn at width × height (the canvas size gives a 1:1 picture).
  std::optional<Pixels> Capture(int width, int height);

 private:
  void Draw();
  void PlaceInputMethod(const Letterbox& letterbox);
  void Paint(float pixelsPerUnit, double time);
  void Handle(const SDL_Event& event);
  void HandleMouse(const SDL_Event& event);
  void HandleTouch(const SDL_Event& event);
  void HandleKey(const SDL_Event& event);
  bool TakeScreenshot();

  core::App& app_;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<WorldRenderer> world_;
  Atlas atlas_;
  shaping::Typesetter& typesetter_;
  GlyphCache glyphs_;
  SpriteSheet sprites_;
  TextPainter text_;
  WidgetPainter widgets_;
  KeyboardOverlay overlay_;
  DesktopKeyboard* keyboard_ = nullptr;
  InputRouter input_;
  DrawList list_;
  FrontEndOptions options_;
  bool quit_ = false;
  long touchFinger_ = -1;                 // the finger that drives the pointer, or -1
  std::array<int, 4> inputMethodRect_{};  // where the input method was last told the field is
};

}  // namespace ww::desktop
