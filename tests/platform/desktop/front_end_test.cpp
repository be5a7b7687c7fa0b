// The front end in a window of SDL's offscreen driver: mouse, wheel, touch and keyboard events
// from SDL reach the widgets and the keyboard overlay, and a frame can be captured.
#include "platform/desktop/front_end.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/desktop/desktop_keyboard.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace ww::desktop {
namespace {

constexpr const char* kLayout = R"({"widgets": [
  {"type": "Panel", "name": "backdrop", "stretch": true, "size": [0, 0], "sprite": "white", "color": "#204060"},
  {"type": "Button", "name": "go", "anchor": [0, 0], "pivot": [0, 0], "size": [300, 150], "color": "#ff0000"},
  {"type": "InputField", "name": "name", "anchor": [0, 0], "pivot": [0, 0], "pos": [0, 600], "size": [600, 100]},
  {"type": "ScrollView", "name": "list", "anchor": [0, 0], "pivot": [0, 0], "pos": [1000, 0], "size": [400, 300],
   "children": [{"type": "Panel", "name": "listContent", "anchor": [0.5, 0], "pivot": [0.5, 0], "size": [400, 1000]}]}]})";

class FrontEndTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
#ifdef __SANITIZE_ADDRESS__
    // Mesa's software driver keeps memory until it is unloaded at exit, after which the leak check
    // can no longer tell whose it was; the painters' own memory is checked by the other tests.
    __lsan_disable();
#endif
  }
  static void TearDownTestSuite() {
    SDL_Quit();
#ifdef __SANITIZE_ADDRESS__
    __lsan_enable();
#endif
  }

  void SetUp() override {
    app.services().Set<services::Keyboard>(std::make_unique<DesktopKeyboard>());
    app.scenes().RegisterTest("Input", [this](core::Scene& scene) {
      canvas = &scene.Add<ui::Canvas>(ui::Canvas::kObjectName);
      canvas->AddLayout(ui::Layout::Parse(kLayout, "test"));
      canvas->OnClick("go", [this] { ++clicks; });
    });
    app.LoadScene("Input");
    frontEnd = std::make_unique<FrontEnd>(app);
    FrontEndOptions options;
    options.window = {960, 540, false, false};  // half the canvas: one window point is two canvas units
    ASSERT_TRUE(frontEnd->Open(options));
    Frames(2);
  }
  void TearDown() override { frontEnd.reset(); }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) frontEnd->Step(0.02);
  }
  static void Push(SDL_Event event) { SDL_PushEvent(&event); }
  static SDL_Event Button(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button = {type, 0, 0, 0, SDL_BUTTON_LEFT, static_cast<Uint8>(type == SDL_MOUSEBUTTONDOWN),
                    1,    0, x, y};
    return event;
  }
  void Click(int x, int y) {
    Push(Button(SDL_MOUSEBUTTONDOWN, x, y));
    Frames(1);
    Push(Button(SDL_MOUSEBUTTONUP, x, y));
    Frames(2);
  }

  core::App app;
  ui::Canvas* canvas = nullptr;
  std::unique_ptr<FrontEnd> frontEnd;
  int clicks = 0;
};

TEST_F(FrontEndTest, TheGameAskingToQuitEndsTheLoop) {
  EXPECT_TRUE(frontEnd->Step(0.02));
  canvas->OnClick("go", [this] { app.Quit(); });
  Push(Button(SDL_MOUSEBUTTONDOWN, 10, 10));
  Frames(1);
  Push(Button(SDL_MOUSEBUTTONUP, 10, 10));
  EXPECT_FALSE(frontEnd->Step(0.02));
}

TEST_F(FrontEndTest, MouseClicksAndTouchesReachTheWidgets) {
  Click(75, 35);
  Click(400, 35);  // beside the button
  EXPECT_EQ(clicks, 1);
  SDL_Event touch{};
  touch.type = SDL_FINGERDOWN;
  touch.tfinger.touchId = 1;
  touch.tfinger.fingerId = 7;
  touch.tfinger.x = touch.tfinger.y = 0.05f;  // on the button, as a share of the window
  Push(touch);
  Frames(1);
  touch.type = SDL_FINGERUP;
  Push(touch);
  Frames(2);
  EXPECT_EQ(clicks, 2);
}

TEST_F(FrontEndTest, TheWheelScrollsTheViewUnderThePointer) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -1;
  wheel.wheel.preciseY = -1;  // towards the player: further down the list
  wheel.wheel.mouseX = 600;   // over the scroll view, in window points
  wheel.wheel.mouseY = 50;
  Push(wheel);
  Frames(1);
  EXPECT_EQ(canvas->FindAs<ui::ScrollView>("list")->scrollOffset, InputRouter::kWheelStep);
}

TEST_F(FrontEndTest, TypingInTheOverlayFillsTheField) {
  Click(100, 325);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "Zsófi");
  Push(text);
  SDL_Event enter{};
  enter.type = SDL_KEYDOWN;
  enter.key.keysym.sym = SDLK_RETURN;
  Push(enter);
  Frames(3);
  EXPECT_EQ(canvas->FindAs<ui::InputField>("name")->text, "Zsófi");
}

TEST_F(FrontEndTest, CaptureDrawsTheSceneAtTheSizeAsked) {
  const auto pixels = frontEnd->Capture(1920, 1080);
  ASSERT_TRUE(pixels);
  ASSERT_EQ(pixels->rgba.size(), 1920u * 1080 * 4);
  const auto at = [&](int x, int y) { return &pixels->rgba[(static_cast<std::size_t>(y) * 1920 + x) * 4]; };
  EXPECT_EQ(at(1900, 1000)[0], 0x20);
  EXPECT_EQ(at(1900, 1000)[2], 0x60);
  EXPECT_GT(at(150, 40)[0], 200) << "the red button";
  EXPECT_LT(at(150, 40)[1], 40);
}

}  // namespace
}  // namespace ww::desktop
