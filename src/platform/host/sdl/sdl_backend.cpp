// SPDX-License-Identifier: GPL-3.0-or-later
// The window-and-audio backend: a resizable window that shows the current screen mode at 4:3,
// the keyboard as the PC gives its keys, and an audio device pulling the machine's mixer.
#include "platform/host/sdl/sdl_backend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/sdl/frame_pacer.h"
#include "platform/host/sdl/scale.h"
#include "platform/host/sdl/sdl_keys.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"

namespace plat {

namespace {

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct ControllerCloser {
  void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};

// An open game controller and the directions its left stick is held in.
struct Controller {
  std::unique_ptr<SDL_GameController, ControllerCloser> device;
  sdl::StickKeys stick;
};

constexpr int kAudioFrames = 512;
constexpr double kJoystickNapSeconds = 0.008;
// The numbers of the held-direction controls: the buttons by their own, the stick's axes after.
constexpr int kAxisControl = 100;

// Whether to draw with the graphics card. KRET_RENDERER=hardware or =software decides; else the
// card is used when the machine has a render device. Without one, OpenGL would run on a software
// rasteriser, which costs more than drawing the window's pixels directly.
bool useGraphicsCard() {
  if (const char* forced = std::getenv("KRET_RENDERER"); forced && *forced) {
    return std::strcmp(forced, "software") != 0;
  }
  if (const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE"); soft && *soft && *soft != '0') {
    return false;
  }
  for (int node = 128; node < 192; ++node) {
    const std::string path = "/dev/dri/renderD" + std::to_string(node);
    if (access(path.c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// Fidelity: without a display for the window (no DISPLAY, no WAYLAND_DISPLAY, no
// SDL_VIDEODRIVER), or when the window cannot open, the programs print one line and end.
// SDL's video drivers to try. SDL_VIDEODRIVER chooses when it is set; otherwise the display the
// environment names, X or Wayland, and never SDL's offscreen or dummy driver, in which the
// program would run unseen and never end. Without a display the program cannot run at all.
std::string videoDrivers() {
  if (isSet("SDL_VIDEODRIVER")) return "";
  const bool x = isSet("DISPLAY"), wayland = isSet("WAYLAND_DISPLAY");
  if (!x && !wayland) {
    throw CannotRun(
        "no display (DISPLAY and WAYLAND_DISPLAY are unset); --headless runs without one");
  }
  return x && wayland ? "x11,wayland" : x ? "x11" : "wayland";
}

// ALSA writes each failure to find a sound device to stderr by itself, many lines of them; the
// program says once that it runs without sound. Its library is the one SDL loads (the same
// shared object, kept loaded), so its error handler is ALSA's own for SDL too.
extern "C" void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
  static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  static bool quiet = false;
  if (!alsa || quiet) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(&quietAlsaError);
  }
  quiet = true;
}

class SdlBackend : public Backend {
 public:
  explicit SdlBackend(std::string title)
      : title_(std::move(title)), start_(std::chrono::steady_clock::now()) {}

  ~SdlBackend() override {
    // The audio callback uses the machine's mixer: stop it first.
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    controllers_.clear();
    upscaled_.reset();
    texture_.reset();
    renderer_.reset();
    window_.reset();
    if (sdlStarted_) SDL_Quit();
  }

  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  void attach(Machine& machine) override { machine_ = &machine; }

  double elapsed() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

  bool realTime() const override { return true; }

  void activate() override {
    if (window_) return;
    openWindow();
    openAudio();
  }

  void pump(bool idle) override { step(idle, 0); }
  // Nothing the program can see changes before `until` but through an event: sleep in the
  // event wait until then, an event, or the time a changed frame is due.
  void idleUntil(double until) override { step(true, until); }

  void step(bool idle, double wakeAt) {
    bool events = false;
    if (window_) {
      events = handleEvents();
      if (repeatHeldDirection()) events = true;
      // A change is shown at once, but no sooner than one frame after the last one shown.
      if (pacer_.due(elapsed(), changed())) present();
    }
    if (!idle || events) return;
    // The sleep ends when a frame or the held direction's next repeat is due.
    if (window_) wakeAt = std::min(pacer_.wakeAt(wakeAt, changed()), held_.dueAt());
    const double left = wakeAt - elapsed();
    if (left <= 0) {
      SDL_Delay(1);
    } else if (window_ && SDL_NumJoysticks() > 0) {
      // Fidelity: while a joystick or game controller is attached, the window waits in naps of
      // 8 ms: SDL's event wait would read it every millisecond. Each nap is followed by a look
      // at the events: a key or button waits at most one.
      SDL_Delay(Uint32(std::ceil(std::min(left, kJoystickNapSeconds) * 1000)));
      handleEvents();
    } else if (window_) {
      // Any event ends the sleep, and is handled at once: a key is in the buffer when the poll
      // that slept looks.
      if (SDL_WaitEventTimeout(nullptr, int(std::ceil(left * 1000)))) handleEvents();
    } else {
      SDL_Delay(Uint32(std::ceil(left * 1000)));
    }
  }

  void present() override {
    if (!window_) return;
    const Display& screen = machine_->screen;
    shownChanges_ = screen.changeCount();
    pacer_.shown(elapsed());
    fillColourTable(screen);
    if (software_) {
      presentToSurface(screen);
    } else {
      presentWithRenderer(screen);
    }
    dirty_ = false;
  }

 private:
  bool changed() const { return dirty_ || machine_->screen.changeCount() != shownChanges_; }

  // Fidelity: a game controller gives one key per button press and per push of the stick; a
  // held direction repeats when due. It waits while the program has not yet taken the key
  // before, so a held direction never runs ahead of the program and stops when let go.
  bool repeatHeldDirection() {
    std::string key = held_.repeat(elapsed());
    if (key.empty() || machine_->keys.waiting() > 0) return false;
    machine_->keys.push(std::move(key));
    return true;
  }

  // Each attribute's displayed colour, as the window's pixels hold it.
  void fillColourTable(const Display& screen) {
    const int count = screen.mode() == ScreenMode::Vga256 ? 256 : 16;
    for (int a = 0; a < count; ++a) {
      const Rgb c = screen.displayedColour(a);
      colours_[size_t(a)] = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
    }
  }

  // Row y of the screen in window pixels. The text screen is drawn from its cells first.
  const uint32_t* sourceRow(const Display& screen, int y) {
    const int w = screen.width();
    row_.resize(size_t(w));
    if (screen.mode() == ScreenMode::Text) {
      if (y == 0) screen.render(frame_);
      const Rgb* src = frame_.data() + size_t(y) * w;
      for (int x = 0; x < w; ++x)
        row_[size_t(x)] = (uint32_t(src[x].r) << 16) | (uint32_t(src[x].g) << 8) | src[x].b;
    } else {
      const uint8_t* attributes = screen.attributeRow(y);
      for (int x = 0; x < w; ++x) row_[size_t(x)] = colours_[attributes[x]];
    }
    return row_.data();
  }

  // The software path: the picture is scaled straight into the window's own pixels, and only
  // the bars beside it are painted black, once each time they change.
  void presentToSurface(const Display& screen) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface) throw ServiceError("screen", SDL_GetError());
    const sdl::Rect box = sdl::letterbox(surface->w, surface->h);
    const bool direct = surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
                        surface->format->Gmask == 0x00FF00 && surface->format->Bmask == 0x0000FF;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const bool barsDue = dirty_ || surface != shownSurface_ || !(box == shownBox_);
    if (barsDue) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    auto rows = [&](int y) { return sourceRow(screen, y); };
    // In the graphics modes only the rows that look different are made and scaled again; the
    // text screen is drawn whole from its cells and compared by the scaler.
    const std::vector<char>* changedRows = nullptr;
    if (screen.mode() != shownMode_) rowChanges_ = {};  // the scaler's rows came from another mode
    shownMode_ = screen.mode();
    if (screen.mode() != ScreenMode::Text) {
      changedRows = &rowChanges_.update(
          screen.width(), screen.height(), [&](int y) { return screen.attributeRow(y); }, colours_);
    }
    sdl::SharpScaler::Band band;
    const int w = screen.width(), h = screen.height();
    if (direct && changedRows && box.w % w == 0 && box.h % h == 0) {
      // Whole factors: attributes go through the palette straight into the window's pixels.
      auto* pixels = static_cast<uint32_t*>(surface->pixels) +
                     size_t(box.y) * size_t(surface->pitch / 4) + size_t(box.x);
      band = sdl::repeatAttributes(
          w, h, [&](int y) { return screen.attributeRow(y); }, colours_, *changedRows, pixels,
          surface->pitch / 4, box.w, box.h, barsDue);
      scaler_ = {};  // its rows are not the window's any more
    } else if (direct) {
      auto* pixels = static_cast<uint32_t*>(surface->pixels) +
                     size_t(box.y) * size_t(surface->pitch / 4) + size_t(box.x);
      band = scaler_.scale(screen.width(), screen.height(), rows, pixels, surface->pitch / 4, box.w,
                           box.h, barsDue, changedRows);
    } else {
      staging_.resize(size_t(box.w) * size_t(box.h));
      band = scaler_.scale(screen.width(), screen.height(), rows, staging_.data(), box.w, box.w,
                           box.h, barsDue, changedRows);
      auto* target = static_cast<uint8_t*>(surface->pixels) +
                     size_t(box.y + band.first) * surface->pitch +
                     size_t(box.x) * surface->format->BytesPerPixel;
      SDL_ConvertPixels(box.w, band.end - band.first, SDL_PIXELFORMAT_RGB888,
                        staging_.data() + size_t(band.first) * box.w, box.w * 4,
                        surface->format->format, target, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (barsDue) {
      SDL_UpdateWindowSurface(window_.get());
    } else if (band.end > band.first) {
      // Only the rows that changed go to the window.
      const SDL_Rect rows{box.x, box.y + band.first, box.w, band.end - band.first};
      SDL_UpdateWindowSurfaceRects(window_.get(), &rows, 1);
    }
    shownSurface_ = surface;
    shownBox_ = box;
  }

  // The renderer path (a graphics card draws): the screen goes into a texture in one pass, the
  // card scales it, and the bars beside the picture are cleared.
  void presentWithRenderer(const Display& screen) {
    const int w = screen.width(), h = screen.height();
    if (!texture_ || w != textureWidth_ || h != textureHeight_) {
      texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                       SDL_TEXTUREACCESS_STREAMING, w, h));
      if (!texture_) throw ServiceError("screen", SDL_GetError());
      textureWidth_ = w;
      textureHeight_ = h;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < h; ++y) {
        std::memcpy(static_cast<uint8_t*>(pixels) + size_t(y) * pitch, sourceRow(screen, y),
                    size_t(w) * sizeof(uint32_t));
      }
      SDL_UnlockTexture(texture_.get());
    }
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &outW, &outH);
    const sdl::Rect box = sdl::letterbox(outW, outH);
    const SDL_Rect dest{box.x, box.y, box.w, box.h};
    SDL_Texture* shown = sharpUpscale(w, h, box.w, box.h);
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    const SDL_Rect bars[2] = {box.x > 0 ? SDL_Rect{0, 0, box.x, outH} : SDL_Rect{0, 0, outW, box.y},
                              box.x > 0 ? SDL_Rect{box.x + box.w, 0, outW - box.x - box.w, outH}
                                        : SDL_Rect{0, box.y + box.h, outW, outH - box.y - box.h}};
    SDL_RenderFillRects(renderer_.get(), bars, 2);
    SDL_RenderCopy(renderer_.get(), shown, nullptr, &dest);
    SDL_RenderPresent(renderer_.get());
  }

  // Fidelity: the window stretches every mode to 4:3 ("sharp" scaling).
  // The screen is stretched to 4:3, which is no whole multiple for the text screen (400 rows)
  // or for most window sizes. Blown up first by whole factors without smoothing, then scaled
  // the last bit with smoothing, every pixel row keeps the same height and only the edges
  // between rows soften. Returns the texture to show (the screen's own where a whole factor
  // fits exactly or the renderer cannot draw into textures).
  SDL_Texture* sharpUpscale(int w, int h, int destW, int destH) {
    const int fx = std::max(1, (destW + w - 1) / w), fy = std::max(1, (destH + h - 1) / h);
    if ((destW == w * fx && destH == h * fy) || !SDL_RenderTargetSupported(renderer_.get())) {
      return texture_.get();
    }
    if (!upscaled_ || upscaledWidth_ != w * fx || upscaledHeight_ != h * fy) {
      upscaled_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                        SDL_TEXTUREACCESS_TARGET, w * fx, h * fy));
      if (!upscaled_) return texture_.get();
      SDL_SetTextureScaleMode(upscaled_.get(), SDL_ScaleModeLinear);
      upscaledWidth_ = w * fx;
      upscaledHeight_ = h * fy;
    }
    SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
    if (SDL_SetRenderTarget(renderer_.get(), upscaled_.get()) != 0) return texture_.get();
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
    SDL_SetRenderTarget(renderer_.get(), nullptr);
    return upscaled_.get();
  }

  void startSdl() {
    if (sdlStarted_) return;
    if (SDL_Init(0) != 0) throw ServiceError("screen", SDL_GetError());
    sdlStarted_ = true;
  }

  void openWindow() {
    const std::string drivers = videoDrivers();
    startSdl();
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    // Without a window nothing can be shown, an error screen neither: the program ends
    // (Fidelity: without a display for the window).
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      throw CannotRun(std::string("cannot open the display (") + SDL_GetError() + ")");
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    software_ = !useGraphicsCard();
    // Software drawing must not back the window with OpenGL either, or its libraries load
    // and a software rasteriser draws every frame.
    if (software_) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = sdl::windowScale(usable.w, usable.h);
    window_.reset(SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   640 * scale, 480 * scale, SDL_WINDOW_RESIZABLE));
    if (!window_) throw CannotRun(std::string("cannot open a window (") + SDL_GetError() + ")");
    setWindowIcon();
    SDL_SetWindowMinimumSize(window_.get(), 320, 240);
    if (!software_) {
      renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED));
      // Without a working graphics card the window's own pixels are drawn in software.
      if (!renderer_) {
        software_ = true;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      }
    }
    if (software_ && !SDL_GetWindowSurface(window_.get())) {
      std::string reason = SDL_GetError();
      window_.reset();
      throw ServiceError("screen", reason);
    }
    SDL_StartTextInput();
    // Fidelity: the mouse pointer is hidden over the whole window: it has no use here.
    SDL_ShowCursor(SDL_DISABLE);
    // Game controllers, also those plugged in later: each present one arrives as an added
    // device. Without the subsystem the keyboard alone serves.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    dirty_ = true;
  }

  void addController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* device = SDL_GameControllerOpen(deviceIndex);
    if (!device) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(device));
    if (controllers_.count(id)) {
      SDL_GameControllerClose(device);  // already open: the reference just taken goes again
      return;
    }
    controllers_[id].device.reset(device);
  }

  // Without a sound device the program runs silently. Asked for once: at the first sound card
  // access or when the window opens. (Fidelity: without a display for the window: without an
  // audio device one line says that the game plays without sound.)
  bool openAudio() override {
    if (audioAsked_) return audio_ != 0;
    // A program without a display ends before it says anything about sound.
    videoDrivers();
    audioAsked_ = true;
    quietAlsa();
    if (!sdlStarted_ && SDL_Init(0) != 0) return false;
    sdlStarted_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      saySilent();
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = audioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kAudioFrames;
    want.callback = &SdlBackend::audioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_ == 0) {
      saySilent();
      return false;
    }
    // Fidelity: a tone or tune that the program asks for when the sound before it has just
    // ended: the device renders a block ahead of the program, so sound starts two blocks on and
    // a tone asked for as the one before it ends still joins it. The FM chip's writes do the same.
    const int latency = 2 * std::max<int>(have.samples, kAudioFrames);
    audioLatencySeconds_ = double(latency) / audioRate;
    machine_->sound.setOutputLatency(latency);
    SDL_PauseAudioDevice(audio_, 0);
    return true;
  }

  double audioLatencySeconds() const override { return audioLatencySeconds_; }

  static void saySilent() {
    std::fprintf(stderr, "%s: no audio device; playing without sound\n",
                 program_invocation_short_name);
  }

  void setIcon(const WindowIcon& icon) override {
    icon_ = icon;
    if (window_) setWindowIcon();
  }

  // The picture is scaled by whole pixels to at least 64 x 64, which window managers show
  // sharply, rather than left to them to blur.
  void setWindowIcon() {
    if (icon_.width <= 0 || icon_.height <= 0 ||
        icon_.pixels.size() != size_t(icon_.width) * icon_.height) {
      return;
    }
    const int scale = std::max(1, (64 + icon_.width - 1) / icon_.width);
    const int w = icon_.width * scale, h = icon_.height * scale;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Rgb& p = icon_.pixels[size_t(y / scale) * icon_.width + x / scale];
        uint8_t* out = &rgb[(size_t(y) * w + x) * 3];
        out[0] = p.r;
        out[1] = p.g;
        out[2] = p.b;
      }
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(rgb.data(), w, h, 24, w * 3, SDL_PIXELFORMAT_RGB24);
    if (!surface) return;  // a window without its icon is still a window
    SDL_SetWindowIcon(window_.get(), surface);
    SDL_FreeSurface(surface);
  }

  static void audioCallback(void* self, Uint8* stream, int bytes) {
    auto* backend = static_cast<SdlBackend*>(self);
    backend->machine_->mixer.render(reinterpret_cast<int16_t*>(stream),
                                    size_t(bytes) / sizeof(int16_t));
  }

  // Returns whether there were any.
  bool handleEvents() {
    SDL_Event event;
    bool any = false;
    while (SDL_PollEvent(&event)) {
      any = true;
      switch (event.type) {
        case SDL_QUIT:
          machine_->requestClose(0);
          break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            // Fidelity: closing the window, SIGTERM, SIGINT and SIGHUP: at the next pump.
            machine_->requestClose(0);
          } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            held_.stop();  // its release may never reach a window without the focus
          } else {
            dirty_ = true;  // exposed, resized, restored: draw the frame again
          }
          break;
        case SDL_KEYDOWN: {
          const sdl::KeyPress press = sdl::translateKeyDown(event.key.keysym);
          if (press.toggleFullScreen) {
            if (!event.key.repeat) toggleFullScreen();
          } else if (!press.key.empty()) {
            machine_->keys.push(press.key);
          }
          // A key that gave its key here must not give it again as text, which some systems
          // send right after the press.
          swallowText_ = !press.key.empty();
          break;
        }
        case SDL_KEYUP:
          swallowText_ = false;
          break;
        case SDL_CONTROLLERDEVICEADDED:
          addController(event.cdevice.which);
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          controllers_.erase(event.cdevice.which);
          held_.releaseController(event.cdevice.which);
          break;
        case SDL_CONTROLLERBUTTONDOWN:
          if (std::string key = sdl::controllerButtonKey(event.cbutton.button); !key.empty()) {
            // A direction repeats while held; A, B and Back are answers, and end a repeat as
            // a key press ends the repeat of the key held before.
            if (key.size() == 2) {
              held_.press(key, event.cbutton.which, event.cbutton.button, elapsed());
            } else {
              held_.stop();
            }
            machine_->keys.push(key);
          }
          break;
        case SDL_CONTROLLERBUTTONUP:
          held_.release(event.cbutton.which, event.cbutton.button);
          break;
        case SDL_CONTROLLERAXISMOTION:
          if (auto it = controllers_.find(event.caxis.which); it != controllers_.end()) {
            const Uint8 axis = event.caxis.axis;
            const int control = kAxisControl + axis;
            std::string key = it->second.stick.motion(axis, event.caxis.value);
            if (!key.empty()) {
              held_.press(key, event.caxis.which, control, elapsed());
              machine_->keys.push(key);
            } else if (!it->second.stick.holds(axis)) {
              held_.release(event.caxis.which, control);
            }
          }
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
          texture_.reset();  // their content is lost: made again at the next frame
          upscaled_.reset();
          dirty_ = true;
          break;
        case SDL_TEXTINPUT:
          if (swallowText_) {
            swallowText_ = false;
          } else {
            for (std::string& key : sdl::textKeys(event.text.text)) machine_->keys.push(key);
          }
          break;
        default:
          break;
      }
    }
    return any;
  }

  void toggleFullScreen() {
    const bool full = SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    dirty_ = true;
  }

  std::string title_;
  WindowIcon icon_;
  std::chrono::steady_clock::time_point start_;
  Machine* machine_ = nullptr;
  bool sdlStarted_ = false;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
  std::unique_ptr<SDL_Texture, TextureDeleter> texture_;
  int textureWidth_ = 0, textureHeight_ = 0;
  std::unique_ptr<SDL_Texture, TextureDeleter> upscaled_;  // see sharpUpscale
  std::map<SDL_JoystickID, Controller> controllers_;
  sdl::HeldDirection held_;  // the controller direction that repeats
  int upscaledWidth_ = 0, upscaledHeight_ = 0;
  SDL_AudioDeviceID audio_ = 0;
  bool audioAsked_ = false;
  double audioLatencySeconds_ = 0;
  std::vector<Rgb> frame_;
  uint64_t shownChanges_ = 0;
  bool dirty_ = false;
  bool swallowText_ = false;
  sdl::FramePacer pacer_;
  bool software_ = false;
  std::array<uint32_t, 256> colours_{};
  std::vector<uint32_t> row_, staging_;
  sdl::SharpScaler scaler_;
  sdl::RowChanges rowChanges_;
  ScreenMode shownMode_ = ScreenMode::Text;
  SDL_Surface* shownSurface_ = nullptr;
  sdl::Rect shownBox_{0, 0, 0, 0};
};

}  // namespace

std::unique_ptr<Backend> sdl::makeBackend(const std::string& title) {
  return std::make_unique<SdlBackend>(title);
}

}  // namespace plat
