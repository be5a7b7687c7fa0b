// Context attributes must be set before the window is made, so each kind of context gets a
// window of its own attempt.
#include "platform/desktop/sdl_window.h"

#include <SDL.h>

#include <string>

namespace ww::desktop {
namespace {

// Opens the game window by trying one kind of GL context after another and keeps the first whose
// functions all load. Open holds one reference to SDL's video subsystem, which passes to the
// finished SdlWindow and is given back in its destructor, or by Open itself when every attempt
// fails. Afterwards the object switches full screen while remembering the windowed size, and
// converts between window points and framebuffer pixels.
struct Attempt {
  int profile;
  int major;
  int minor;
  bool gles;
};

void* LookUp(const char* name) { return SDL_GL_GetProcAddress(name); }

// Without a window manager nobody resizes a window asked to fill the screen, and SDL would still
// report the screen's size: so a full-screen window is made, or grown, to the screen's size itself.
bool DesktopSize(int display, int& width, int& height) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return false;
  width = mode.w;
  height = mode.h;
  return true;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowOptions& options, const core::Log& log) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log.Line(std::string("window: no video (") + SDL_GetError() + ")");
    return nullptr;
  }
  std::uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  int width = options.width, height = options.height;
  int position = SDL_WINDOWPOS_CENTERED;
  if (options.fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A window as large as the screen goes at its corner; if the size is unknown, the requested
    // size stays and the window is centred.
    if (DesktopSize(0, width, height)) position = 0;
  }
  for (const Attempt attempt :
       {Attempt{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}, Attempt{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}}) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, attempt.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, attempt.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, attempt.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("Wordward", position, position, width, height, flags);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
      if (window) SDL_DestroyWindow(window);
      continue;
    }
    GlApi gl;
    const char* missing = nullptr;
    // A context can be created and still lack a needed function, so that also counts as a failed
    // attempt, and both objects are freed before the next one.
    if (!gl.Load(&LookUp, &missing)) {
      log.Line(std::string("window: the GL driver lacks ") + missing);
      SDL_GL_DeleteContext(context);
      SDL_DestroyWindow(window);
      continue;
    }
    // The constructor is private, which rules out make_unique. From here the object owns window
    // and context.
    std::unique_ptr<SdlWindow> opened(new SdlWindow(window, context, attempt.gles, gl));
    // These are the requested sizes even when starting in full screen, so the first toggle returns
    // to 1280 by 720, say, and not to the screen's size.
    opened->windowedWidth_ = options.width;
    opened->windowedHeight_ = options.height;
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    SDL_SetWindowMinimumSize(window, 320, 180);
    // Text input runs only while the on-screen keyboard is open.
    SDL_StopTextInput();
    return opened;
  }
  log.Line(std::string("window: no OpenGL 3.3 or GLES 3.0 context (") + SDL_GetError() + ")");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return nullptr;
}

SdlWindow::~SdlWindow() {
  // The context goes before the window it was made for.
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// SDL's desktop full-screen flag contains this bit, so the test catches it too.
bool SdlWindow::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void SdlWindow::ToggleFullscreen() {
  if (fullscreen()) {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    return;
  }
  // Must be read before the window is grown below, or the screen's size would be remembered as the
  // windowed one.
  SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
  int width = 0, height = 0;
  if (DesktopSize(SDL_GetWindowDisplayIndex(window_), width, height)) {
    SDL_SetWindowPosition(window_, 0, 0);
    SDL_SetWindowSize(window_, width, height);
  }
  SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindow::DrawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(window_, &width, &height);
}

ui::Vec2 SdlWindow::PointsToPixels(ui::Vec2 points) const {
  int pointsWidth = 0, pointsHeight = 0, pixelsWidth = 0, pixelsHeight = 0;
  SDL_GetWindowSize(window_, &pointsWidth, &pointsHeight);
  DrawableSize(pixelsWidth, pixelsHeight);
  // Avoids a division by zero for a window without area.
  if (pointsWidth <= 0 || pointsHeight <= 0) return points;
  // On a window 1280 points wide with 2560 pixels, x = 100 becomes 200.
  return {points.x * static_cast<float>(pixelsWidth) / static_cast<float>(pointsWidth),
          points.y * static_cast<float>(pixelsHeight) / static_cast<float>(pointsHeight)};
}

void SdlWindow::Swap() { SDL_GL_SwapWindow(window_); }

std::uint32_t SdlWindow::id() const { return SDL_GetWindowID(window_); }

}  // namespace ww::desktop
