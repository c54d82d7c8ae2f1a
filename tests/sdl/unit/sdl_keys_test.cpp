// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/host/program.h"
#include "platform/pc/errors.h"

namespace plat::sdl {
namespace {

SDL_Keysym keysym(SDL_Keycode sym, Uint16 mod = KMOD_NONE,
                  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  SDL_Keysym k{};
  k.sym = sym;
  k.mod = mod;
  k.scancode = scancode;
  return k;
}

std::string two(char scan) {
  return std::string{'\0', scan};
}

TEST(SdlKeys, KeyPressesGiveThePcKeys) {
  const struct {
    SDL_Keysym press;
    std::string key;
  } cases[] = {
      {keysym(SDLK_RETURN), "\r"},
      {keysym(SDLK_KP_ENTER), "\r"},
      {keysym(SDLK_ESCAPE), "\x1b"},
      {keysym(SDLK_BACKSPACE), "\b"},
      {keysym(SDLK_TAB), "\t"},
      {keysym(SDLK_TAB, KMOD_LSHIFT), two('\x0f')},
      {keysym(SDLK_RETURN, KMOD_LCTRL), "\n"},
      {keysym(SDLK_BACKSPACE, KMOD_RCTRL), "\x7f"},
      {keysym(SDLK_UP), two('H')},
      {keysym(SDLK_DOWN), two('P')},
      {keysym(SDLK_LEFT), two('K')},
      {keysym(SDLK_RIGHT), two('M')},
      {keysym(SDLK_HOME), two('G')},
      {keysym(SDLK_END), two('O')},
      {keysym(SDLK_PAGEUP), two('I')},
      {keysym(SDLK_PAGEDOWN), two('Q')},
      {keysym(SDLK_INSERT), two('R')},
      {keysym(SDLK_DELETE), two('S')},
      {keysym(SDLK_F1), two(';')},
      {keysym(SDLK_F6), two('@')},
      {keysym(SDLK_F10), two('D')},
      // The keypad is the cursor block while NumLock is off; with NumLock on it types digits
      // (as text input).
      {keysym(SDLK_KP_8), two('H')},
      {keysym(SDLK_KP_2), two('P')},
      {keysym(SDLK_KP_4), two('K')},
      {keysym(SDLK_KP_6), two('M')},
      {keysym(SDLK_KP_PERIOD), two('S')},
      // Some systems report the keypad's cursor meaning in the key code; the scan code tells.
      {keysym(SDLK_UP, KMOD_NONE, SDL_SCANCODE_KP_8), two('H')},
      {keysym(SDLK_HOME, KMOD_NUM, SDL_SCANCODE_KP_7), ""},
      {keysym(SDLK_KP_8, KMOD_NUM), ""},
      {keysym(SDLK_KP_5), ""},
      // With Shift, Ctrl and Alt the function keys give scan characters of their own; Alt wins
      // over Ctrl, and Ctrl over Shift.
      {keysym(SDLK_F1, KMOD_LSHIFT), two('T')},
      {keysym(SDLK_F10, KMOD_RSHIFT), two(']')},
      {keysym(SDLK_F1, KMOD_LCTRL), two('^')},
      {keysym(SDLK_F10, KMOD_LCTRL | KMOD_SHIFT), two('g')},
      {keysym(SDLK_F1, KMOD_LALT), two('h')},
      {keysym(SDLK_F10, KMOD_LALT | KMOD_CTRL), two('q')},
      // Ctrl with the cursor and editing keys, of both blocks: not the keys without it.
      {keysym(SDLK_LEFT, KMOD_LCTRL), two('s')},
      {keysym(SDLK_RIGHT, KMOD_RCTRL), two('t')},
      {keysym(SDLK_END, KMOD_LCTRL), two('u')},
      {keysym(SDLK_PAGEDOWN, KMOD_LCTRL), two('v')},
      {keysym(SDLK_HOME, KMOD_LCTRL), two('w')},
      {keysym(SDLK_PAGEUP, KMOD_LCTRL), two('\x84')},
      {keysym(SDLK_UP, KMOD_LCTRL), two('\x8d')},
      {keysym(SDLK_DOWN, KMOD_LCTRL), two('\x91')},
      {keysym(SDLK_INSERT, KMOD_LCTRL), two('\x92')},
      {keysym(SDLK_DELETE, KMOD_LCTRL), two('\x93')},
      {keysym(SDLK_KP_4, KMOD_LCTRL), two('s')},
      {keysym(SDLK_TAB, KMOD_LCTRL), two('\x94')},
      {keysym(SDLK_LEFT, KMOD_LSHIFT), two('K')},
      // Alt with a letter or digit: the scan code of the key's place, whatever the layout.
      {keysym(SDLK_q, KMOD_LALT, SDL_SCANCODE_Q), two('\x10')},
      {keysym(SDLK_a, KMOD_LALT, SDL_SCANCODE_A), two('\x1e')},
      {keysym(SDLK_z, KMOD_LALT, SDL_SCANCODE_W), two('\x11')},
      {keysym(SDLK_m, KMOD_RALT, SDL_SCANCODE_M), two('2')},
      {keysym(SDLK_1, KMOD_LALT, SDL_SCANCODE_1), two('x')},
      {keysym(SDLK_0, KMOD_LALT, SDL_SCANCODE_0), two('\x81')},
      {keysym(SDLK_SPACE, KMOD_LALT, SDL_SCANCODE_SPACE), ""},
      {keysym(SDLK_a, KMOD_LCTRL), "\x01"},
      {keysym(SDLK_z, KMOD_RCTRL | KMOD_SHIFT), "\x1a"},
      // Plain characters come as text input only.
      {keysym(SDLK_a), ""},
      {keysym(SDLK_a, KMOD_SHIFT), ""},
      {keysym(SDLK_1), ""},
      {keysym(SDLK_SPACE), ""},
      {keysym(SDLK_a, KMOD_LCTRL | KMOD_RALT), ""},
      {keysym(SDLK_F12), ""},
  };
  for (const auto& c : cases) {
    const KeyPress got = translateKeyDown(c.press);
    EXPECT_EQ(got.key, c.key) << SDL_GetKeyName(c.press.sym) << " mod " << c.press.mod;
    EXPECT_FALSE(got.toggleFullScreen) << SDL_GetKeyName(c.press.sym);
  }
}

TEST(SdlKeys, F11AndAltEnterToggleFullScreenAndGiveNoKey) {
  for (const SDL_Keysym& k :
       {keysym(SDLK_F11), keysym(SDLK_RETURN, KMOD_LALT), keysym(SDLK_KP_ENTER, KMOD_RALT)}) {
    const KeyPress got = translateKeyDown(k);
    EXPECT_TRUE(got.toggleFullScreen) << SDL_GetKeyName(k.sym);
    EXPECT_EQ(got.key, "");
  }
}

TEST(SdlKeys, TextBecomesCodePage437) {
  using Keys = std::vector<std::string>;
  EXPECT_EQ(textKeys("aZ 1~"), (Keys{"a", "Z", " ", "1", "~"}));
  // é ü Ä ß ½ in UTF-8.
  EXPECT_EQ(textKeys("\xc3\xa9\xc3\xbc\xc3\x84\xc3\x9f\xc2\xbd"),
            (Keys{"\x82", "\x81", "\x8e", "\xe1", "\xab"}));
  // Characters without a code page 437 place (euro sign, a CJK character), broken sequences
  // and control characters are dropped.
  EXPECT_EQ(textKeys("\xe2\x82\xac"
                     "a"
                     "\xe4\xb8\xad"
                     "\x80"
                     "b"
                     "\x7f"
                     "\xc3"),
            (Keys{"a", "b"}));
  EXPECT_EQ(cp437FromUnicode(U'\u03c0'), 0xe3);  // pi
  EXPECT_EQ(cp437FromUnicode(U'\u00a0'), 0xff);
  EXPECT_EQ(cp437FromUnicode(U'\u00c7'), 0x80);
  EXPECT_EQ(cp437FromUnicode(U'\u2500'), 0);  // box drawing is not typed
  EXPECT_EQ(cp437FromUnicode(0x1f600), 0);
}

TEST(SdlController, ButtonsGiveTheKeysOfTheKeyboard) {
  const struct {
    SDL_GameControllerButton button;
    std::string key;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, two('H')},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, two('P')},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, two('K')},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, two('M')},
      {SDL_CONTROLLER_BUTTON_A, "\r"},
      {SDL_CONTROLLER_BUTTON_B, "\x1b"},
      {SDL_CONTROLLER_BUTTON_BACK, "s"},
      {SDL_CONTROLLER_BUTTON_X, ""},
      {SDL_CONTROLLER_BUTTON_START, ""},
      {SDL_CONTROLLER_BUTTON_GUIDE, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(controllerButtonKey(c.button), c.key) << c.button;
}

TEST(SdlController, StickGivesOneKeyPerPushWithoutChatter) {
  StickKeys stick;
  const Uint8 x = SDL_CONTROLLER_AXIS_LEFTX, y = SDL_CONTROLLER_AXIS_LEFTY;
  const struct {
    Uint8 axis;
    int value;
    std::string key;
  } steps[] = {
      {x, 15999, ""},         // not yet far enough
      {x, 16000, two('M')},   // right
      {x, 32767, ""},         // still the same push
      {x, 12000, ""},         // back between the thresholds: still held
      {x, 20000, ""},         // and out again: no second key
      {x, 7999, ""},          // let go
      {x, 16000, two('M')},   // a new push
      {x, -16000, two('K')},  // straight over to the left
      {y, -20000, two('H')},  // up, while x is held: each axis on its own
      {y, 32767, two('P')},   // down
      {SDL_CONTROLLER_AXIS_RIGHTX, 32767, ""},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, ""},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(stick.motion(s.axis, s.value), s.key) << int(s.axis) << " " << s.value;
  }
  EXPECT_TRUE(stick.holds(x));
  EXPECT_TRUE(stick.holds(y));
  stick.motion(y, 0);
  EXPECT_FALSE(stick.holds(y));
  stick.reset();
  EXPECT_FALSE(stick.holds(x));
  EXPECT_EQ(stick.motion(x, -16000), two('K'));  // held before the reset, a key again
}

// A held direction repeats after the delay at its rate, until its control lets go, another
// direction is taken or the repeat is stopped; a late repeat is not made up.
TEST(SdlController, AHeldDirectionRepeatsAsAHeldKey) {
  const double never = std::numeric_limits<double>::infinity();
  HeldDirection held;
  EXPECT_EQ(held.dueAt(), never);
  EXPECT_EQ(held.repeat(5), "");
  const int pad = 1, down = SDL_CONTROLLER_BUTTON_DPAD_DOWN,
            right = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
  held.press(two('P'), pad, down, 10);
  EXPECT_EQ(held.dueAt(), 10 + HeldDirection::delay);
  // Looked at every millisecond for 1.5 s after the press: the first repeat after 0.5 s, then
  // 25 a second.
  int repeats = 0;
  for (int ms = 1; ms <= 1500; ++ms) {
    const std::string key = held.repeat(10 + ms / 1000.0);
    if (key.empty()) continue;
    EXPECT_EQ(key, two('P'));
    if (repeats++ == 0) {
      EXPECT_EQ(ms, 500);
    }
  }
  EXPECT_NEAR(repeats, 26, 1);
  // Looked at late: one repeat, the next an interval on.
  EXPECT_EQ(held.repeat(20), two('P'));
  EXPECT_EQ(held.repeat(20.03), "");
  EXPECT_NEAR(held.dueAt(), 20.04, 1e-9);
  // Letting go of another control, or of the same on another controller, changes nothing.
  held.release(pad, right);
  held.release(pad + 1, down);
  EXPECT_EQ(held.repeat(20.05), two('P'));
  held.release(pad, down);
  EXPECT_EQ(held.dueAt(), never);
  EXPECT_EQ(held.repeat(30), "");
  // Another direction taken: it repeats after its own delay; letting go of the first ends
  // nothing.
  held.press(two('P'), pad, down, 40);
  held.press(two('M'), pad, right, 40.3);
  EXPECT_EQ(held.repeat(40.6), "");
  held.release(pad, down);
  EXPECT_EQ(held.repeat(40.81), two('M'));
  held.releaseController(pad + 1);
  EXPECT_EQ(held.repeat(40.86), two('M'));
  held.releaseController(pad);
  EXPECT_EQ(held.repeat(41), "");
  held.press(two('H'), pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 50);
  held.stop();
  EXPECT_EQ(held.repeat(51), "");
}

TEST(SdlLayout, PictureKeeps4To3Centred) {
  EXPECT_EQ(letterbox(1280, 960), (Rect{0, 0, 1280, 960}));
  EXPECT_EQ(letterbox(1920, 1080), (Rect{240, 0, 1440, 1080}));
  EXPECT_EQ(letterbox(800, 1000), (Rect{0, 200, 800, 600}));
  EXPECT_EQ(letterbox(641, 480), (Rect{0, 0, 640, 480}));
}

TEST(SdlLayout, WindowTakesTheLargestWholeScaleThatFits) {
  EXPECT_EQ(windowScale(1920, 1080 - 40), 2);  // 1920 x 1440 would not fit
  EXPECT_EQ(windowScale(2560, 1440), 2);
  EXPECT_EQ(windowScale(3840, 2160), 4);
  EXPECT_EQ(windowScale(1280, 1024), 2);
  EXPECT_EQ(windowScale(1280, 980), 1);  // no room for the title bar at twice the size
  EXPECT_EQ(windowScale(800, 600), 1);
  EXPECT_EQ(windowScale(320, 200), 1);  // never below one
}

// Runs the backend on SDL's dummy video and audio drivers: no display or sound card needed.
class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
  }
};

std::vector<std::string> drain(Keyboard& keys) {
  std::vector<std::string> got;
  for (std::string k; !(k = keys.pollKey()).empty();) got.push_back(k);
  return got;
}

void pushKeyDown(SDL_Keycode sym, Uint16 mod, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym = keysym(sym, mod, scancode);
  SDL_PushEvent(&e);
}

void pushText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
  SDL_PushEvent(&e);
}

// Counts the frames the audio device pulls from the mixer.
struct CountingSource : AudioSource {
  std::atomic<size_t> frames{0};
  void render(float*, size_t n, int) override { frames += n; }
};

TEST_F(SdlBackendTest, EventsBecomeKeysOnceEach) {
  Machine machine(makeWindowBackend("test"));
  machine.activate();
  ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  // A key that gives its key on the press does not give it again if text input follows.
  pushKeyDown(SDLK_a, KMOD_LCTRL);
  pushText("a");
  pushKeyDown(SDLK_b, KMOD_NONE);
  pushText("b");
  pushKeyDown(SDLK_KP_8, KMOD_NONE, SDL_SCANCODE_KP_8);
  pushKeyDown(SDLK_KP_8, KMOD_NUM, SDL_SCANCODE_KP_8);
  pushText("8");
  pushKeyDown(SDLK_F11, KMOD_NONE);
  pushKeyDown(SDLK_F11, KMOD_NONE);
  pushText("\xc3\xa4!");
  machine.backend().pump(false);
  EXPECT_EQ(drain(machine.keys),
            (std::vector<std::string>{"\x01", "b", two('H'), "8", "\x84", "!"}));
}

TEST_F(SdlBackendTest, ClosingTheWindowEndsTheProgramAtTheNextPump) {
  Machine machine(makeWindowBackend("test"));
  machine.activate();
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  try {
    machine.pump(false);
    FAIL() << "the program went on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
}

TEST_F(SdlBackendTest, TheAudioDevicePullsTheMixer) {
  CountingSource source;
  Machine machine(makeWindowBackend("test"));
  machine.mixer.addSource(&source);
  machine.activate();
  for (int i = 0; i < 2000 && source.frames < size_t(audioRate) / 20; ++i) machine.pump(true);
  EXPECT_GE(source.frames, size_t(audioRate) / 20);
  machine.mixer.removeSource(&source);
}

TEST_F(SdlBackendTest, NoSoundDeviceMeansSilence) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  CountingSource source;
  Machine machine(makeWindowBackend("test"));
  machine.mixer.addSource(&source);
  machine.activate();
  machine.screen.setScreenMode(ScreenMode::Graphics);
  for (int i = 0; i < 50; ++i) machine.pump(true);
  EXPECT_EQ(source.frames, 0u);
  machine.mixer.removeSource(&source);
}

// Without a window nothing can be shown, not even an error screen: the program cannot run.
TEST_F(SdlBackendTest, NoScreenMeansTheProgramCannotRun) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  Machine machine(makeWindowBackend("test"));
  EXPECT_THROW(machine.activate(), CannotRun);
}

// A controller plugged in while the window is open gives keys with its buttons and stick, and
// none after it was pulled out. SDL's virtual joystick stands in for the device.
TEST_F(SdlBackendTest, APluggedInControllerGivesKeys) {
  // The dummy driver's window never has the focus, without which SDL drops controller input.
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  Machine machine(makeWindowBackend("test"));
  machine.activate();
  ASSERT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
  const int index = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  const SDL_JoystickID id = SDL_JoystickInstanceID(stick);
  machine.backend().pump(false);  // the device arrives
  auto press = [&](SDL_GameControllerButton button) {
    SDL_JoystickSetVirtualButton(stick, button, SDL_PRESSED);
    SDL_JoystickUpdate();
    machine.backend().pump(false);
    SDL_JoystickSetVirtualButton(stick, button, SDL_RELEASED);
    SDL_JoystickUpdate();
    machine.backend().pump(false);
  };
  press(SDL_CONTROLLER_BUTTON_A);
  press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  press(SDL_CONTROLLER_BUTTON_BACK);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 30000);
  SDL_JoystickUpdate();
  machine.backend().pump(false);
  press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(drain(machine.keys), (std::vector<std::string>{"\r", two('K'), "s", two('P'), "\x1b"}));

  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  machine.backend().pump(false);  // the device goes
  EXPECT_EQ(SDL_GameControllerFromInstanceID(id), nullptr) << "still open after unplugging";
  unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
}

TEST(SdlBackend, NothingHappensBeforeActivation) {
  auto backend = makeWindowBackend("test");
  Machine machine(std::move(backend));
  EXPECT_TRUE(machine.backend().realTime());
  machine.backend().present();
  machine.backend().pump(true);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
}  // namespace plat::sdl
