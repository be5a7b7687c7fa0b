// Where pointer input goes: framebuffer pixels mapped through the letterbox to canvas points, to
// the keyboard overlay while it is open, else to the scene's canvas.
#pragma once

#include "platform/desktop/desktop_keyboard.h"
#include "platform/desktop/keyboard_overlay.h"
#include "platform/desktop/letterbox.h"
#include "platform/ui/canvas.h"

namespace ww::desktop {

class InputRouter {
 public:
  // Pixels one wheel notch scrolls a scroll view by.
  static constexpr float kWheelStep = 90;

  InputRouter(DesktopKeyboard* keyboard, KeyboardOverlay& overlay) : keyboard_(keyboard), overlay_(overlay) {}

  // The canvas of the current scene (null between scenes) and how the canvas lies in the window.
  void Target(ui::Canvas* canvas, const Letterbox& letterbox) {
    canvas_ = canvas;
    letterbox_ = letterbox;
  }

  void Press(ui::Vec2 pixel);
  void Move(ui::Vec2 pixel);
  void Release(ui::Vec2 pixel);
  // notches > 0 scrolls towards the top of the content, as a wheel turned away from the player;
  // over an open dropdown it moves the list by one option.
  void Wheel(ui::Vec2 pixel, float notches);
  bool down() const { return down_; }

 private:
  bool Overlay() const { return keyboard_ && keyboard_->visible(); }

  DesktopKeyboard* keyboard_;
  KeyboardOverlay& overlay_;
  ui::Canvas* canvas_ = nullptr;
  Letterbox letterbox_;
  bool down_ = false;
  bool pressReachedCanvas_ = false;
};

}  // namespace ww::desktop
