#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backends/sdl/desktop_loop.h"
#include "backends/sdl/game_window.h"
#include "backends/sdl/sdl_library.h"
#include "backends/sdl/vibrator.h"
#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/routine/routine.h"
#include "engine/world/world.h"

namespace coil {
namespace {

class PauseListener : public Component {
 public:
  std::vector<std::string>* heard = nullptr;

 protected:
  void OnApplicationPause(bool paused) override { heard->push_back(paused ? "pause" : "resume"); }
  void OnApplicationQuit() override { heard->push_back("quit"); }
};

// The real window loop on SDL's dummy video driver (a window with a memory framebuffer and no
// GL libraries, which keeps the leak checker's view to our own code), fed with desktop events.
class DesktopLoopTest : public ::testing::Test {
 protected:
  DesktopLoopTest() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    sdl_ = std::make_unique<SdlLibrary>(SdlLibrary::Options{true, false});
    window_ = std::make_unique<GameWindow>(GameWindow::Options{540, 960, COILRUSH_ASSET_DIR, true});
    app_.SetRenderer(window_.get());
    GameObject& object = app_.world().CreateObject("Play");
    object.transform().localPosition = {1, -2, 0};
    object.transform().size = {1.2f, 0.6f};
    object.AddComponent<Image>();
    object.AddComponent<Button>().onClick.Add([this] { ++clicks_; });
    object.AddComponent<PauseListener>().heard = &heard_;
  }
  ~DesktopLoopTest() override { app_.SetRenderer(nullptr); }

  void Push(Uint32 type, int x = 0, int y = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.windowID = window_->windowId();
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  void PushWindow(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = window_->windowId();
    SDL_PushEvent(&e);
  }
  void RunUntilClosed() {
    Push(SDL_QUIT);
    DesktopLoop loop(app_, *window_, vibrator_, nullptr);
    loop.Run();
  }

  std::unique_ptr<SdlLibrary> sdl_;
  App app_;
  std::unique_ptr<GameWindow> window_;
  Vibrator vibrator_{false};
  int clicks_ = 0;
  std::vector<std::string> heard_;
};

// Scene (1, -2) is window point (370, 680) at 100 points per unit.
TEST_F(DesktopLoopTest, AClickOnAButtonTapsItAndClosingQuits) {
  Push(SDL_MOUSEBUTTONDOWN, 370, 680);
  Push(SDL_MOUSEBUTTONUP, 372, 682);
  RunUntilClosed();
  EXPECT_EQ(clicks_, 1);
  EXPECT_TRUE(app_.quitting());
  EXPECT_EQ(heard_, std::vector<std::string>{"quit"});
}

TEST_F(DesktopLoopTest, ReleasingAwayFromTheButtonDoesNotTap) {
  Push(SDL_MOUSEBUTTONDOWN, 370, 680);
  Push(SDL_MOUSEBUTTONUP, 100, 100);
  Push(SDL_MOUSEBUTTONDOWN, 100, 100);
  Push(SDL_MOUSEBUTTONUP, 370, 680);
  RunUntilClosed();
  EXPECT_EQ(clicks_, 0);
}

TEST_F(DesktopLoopTest, MinimisingIsGoingToTheBackground) {
  PushWindow(SDL_WINDOWEVENT_MINIMIZED);
  PushWindow(SDL_WINDOWEVENT_RESTORED);
  RunUntilClosed();
  EXPECT_EQ(heard_, (std::vector<std::string>{"pause", "resume", "quit"}));
}

class WaitsAWhile : public Component {
 public:
  bool done = false;

 protected:
  void Start() override { StartCoroutine(Wait()); }

 private:
  Routine Wait() {
    co_await WaitForSeconds(0.2);
    done = true;
  }
};

// A still picture with nothing waiting: after the frame that painted it, the loop sleeps until
// an event, and each event costs one frame. A routine that waits keeps frames coming until it
// is done.
TEST_F(DesktopLoopTest, NothingMovingMeansNoFramesUntilAnEvent) {
  auto& waiter = app_.world().CreateObject("Waiter").AddComponent<WaitsAWhile>();
  DesktopLoop loop(app_, *window_, vibrator_, nullptr);
  std::vector<std::int64_t> idleAt;  // loop frame counts at which it went idle
  loop.afterFrame = [&] {
    if (loop.frames() > 600) Push(SDL_QUIT);  // not idle: give up after ten seconds
    if (!loop.idle()) return;
    idleAt.push_back(loop.frames());
    Push(idleAt.size() < 4 ? SDL_USEREVENT : SDL_QUIT);
  };
  loop.Run();
  EXPECT_TRUE(waiter.done) << "the loop went idle while a routine waited";
  ASSERT_GE(idleAt.size(), 4u);
  // Woken by one event, the loop runs one frame and sleeps again.
  EXPECT_EQ(idleAt[1], idleAt[0] + 1);
  EXPECT_EQ(idleAt[3], idleAt[2] + 1);
  EXPECT_LT(loop.frames(), 60);
}

TEST_F(DesktopLoopTest, AVibrationWithoutRumbleShakesThePicture) {
  Vibrator vibrator(false);
  vibrator.Vibrate(10);
  EXPECT_TRUE(vibrator.shaking(10.1));
  EXPECT_NE(vibrator.ShakeOffset(10.05).x, 0.0f);
  EXPECT_FALSE(vibrator.shaking(10 + Vibrator::SHAKE_SECONDS));
  EXPECT_EQ(vibrator.ShakeOffset(11).x, 0.0f);
}

}  // namespace
}  // namespace coil
