// The game's SDL2 window with its OpenGL context: desktop GL 3.3 core, or GLES 3.0 where the
// driver offers only that; resizable, with a fullscreen toggle.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/log.h"
#include "platform/desktop/gl_api.h"
#include "platform/ui/geometry.h"

struct SDL_Window;

namespace ww::desktop {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
};

class SdlWindow {
 public:
  // nullptr (logged) when SDL has no video or no context of either kind can be made.
  static std::unique_ptr<SdlWindow> Open(const WindowOptions& options, const core::Log& log);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  const GlApi& gl() const { return gl_; }
  bool gles() const { return gles_; }
  bool fullscreen() const;
  void ToggleFullscreen();
  // Framebuffer pixels, which differ from window points on high-density screens.
  void DrawableSize(int& width, int& height) const;
  ui::Vec2 PointsToPixels(ui::Vec2 points) const;
  void Swap();
  std::uint32_t id() const;

 private:
  SdlWindow(SDL_Window* window, void* context, bool gles, const GlApi& gl)
      : window_(window), context_(context), gles_(gles), gl_(gl) {}

  SDL_Window* window_;
  void* context_;
  bool gles_;
  GlApi gl_;
  // The size the window goes back to when it leaves full screen.
  int windowedWidth_ = 0;
  int windowedHeight_ = 0;
};

}  // namespace ww::desktop
