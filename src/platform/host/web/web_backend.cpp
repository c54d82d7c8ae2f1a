// SPDX-License-Identifier: GPL-3.0-or-later
// The page backend of the browser build: the canvas shows the current screen mode at 4:3, the
// page's key events go into the keyboard buffer as the PC gives them, waits sleep in the browser
// (the program is suspended and resumed through ASYNCIFY), sound goes to Web Audio and the
// player's files are kept in the browser's storage. The page's side is in web/kret_page.js.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/program.h"
#include "platform/host/screen_text.h"
#include "platform/host/sdl/frame_pacer.h"
#include "platform/host/web/web_keys.h"

// clang-format off
// The page's side, in web/kret_page.js (Module.kret).
EM_JS(void, kretPageActivate, (const char* title), {
  Module.kret.activate(UTF8ToString(title));
});
// Shows rows `first` to `end` - 1 of the frame; the other rows are as shown before.
EM_JS(void, kretPageShow, (const void* pixels, int width, int height, int first, int end), {
  Module.kret.show(pixels, width, height, first, end);
});
// The next key press: its code and key into the buffers, its modifiers as the result (bit 0 Alt,
// 1 Ctrl, 2 Shift), or -1 when none waits.
EM_JS(int, kretPageNextKey, (char* code, char* key, int size), {
  return Module.kret.nextKey(code, key, size);
});
// Sleeps until `ms` milliseconds have passed or a key comes; true when a key ended it.
EM_ASYNC_JS(int, kretPageSleep, (int ms), {
  return await Module.kret.sleep(ms);
});
// Puts the shipped files and the player's stored ones into the program's folder.
EM_ASYNC_JS(void, kretPageLoadFiles, (), {
  await Module.kret.loadFiles();
});
// Stores the player's files that changed since the last look.
EM_JS(void, kretPageStoreFiles, (), {
  Module.kret.storeFiles();
});
// The program has ended: its last picture stays, with a line that says so.
EM_JS(void, kretPageEnded, (), {
  Module.kret.ended();
});
EM_JS(int, kretPageAudioState, (), {
  return Module.kret.audioState();
});
EM_JS(void, kretPageAudioResume, (), {
  Module.kret.audioResume();
});
EM_JS(int, kretPageAudioAvailable, (), {
  return Module.kret.audioAvailable();
});
// clang-format on

namespace plat {

namespace {

// The audio context's states, as the page tells them.
enum AudioState { audioNone = 0, audioRunning = 1, audioWaiting = 2 };

// Samples the page asks for at a time, and how far ahead of them new sound is placed.
// Fidelity: in the browser sound starts with the first key or click on the page.
constexpr int kAudioBlock = 1024;
constexpr int kAudioLatency = 2 * kAudioBlock;
// While the context does not run, sound that comes is kept until it does, at most this long.
constexpr size_t kPendingLimit = audioRate / 2;
// How often the player's files are looked at for a change (Fidelity: in the browser the shipped
// data files are fresh copies at every start).
constexpr double kStoreInterval = 0.2;

class WebBackend;
WebBackend* current = nullptr;

class WebBackend : public Backend {
 public:
  explicit WebBackend(std::string title) : title_(std::move(title)) {
    // Emscripten's file system starts with a umask that takes every permission away, so a file
    // made with the usual mode could not be read again: the page has the usual umask instead.
    ::umask(022);
    start_ = emscripten_get_now();
    current = this;
    kretPageLoadFiles();
  }
  // The machine goes when the program has ended (a program that returns from a wait in the
  // page never reaches emscripten's own exit). Fidelity: when a program ends in the browser its
  // last picture stays.
  ~WebBackend() override {
    kretPageStoreFiles();
    current = nullptr;
    kretPageEnded();
  }
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  void attach(Machine& machine) override { machine_ = &machine; }
  double elapsed() override { return (emscripten_get_now() - start_) / 1000.0; }
  bool realTime() const override { return true; }

  void activate() override {
    if (active_) return;
    active_ = true;
    kretPageActivate(title_.c_str());
  }

  void pump(bool idle) override { step(idle, 0); }
  void idleUntil(double until) override { step(true, until); }

  void present() override {
    if (!active_) return;
    const Display& screen = machine_->screen;
    shownChanges_ = screen.changeCount();
    pacer_.shown(elapsed());
    const int w = screen.width(), h = screen.height();
    pixels_.resize(size_t(w) * size_t(h));
    if (screen.mode() == ScreenMode::Text) {
      screen.render(frame_);
      for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = rgba(frame_[i]);
    } else {
      const int count = screen.mode() == ScreenMode::Vga256 ? 256 : 16;
      for (int a = 0; a < count; ++a) colours_[size_t(a)] = rgba(screen.displayedColour(a));
      for (int y = 0; y < h; ++y) {
        const uint8_t* row = screen.attributeRow(y);
        uint32_t* out = pixels_.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) out[x] = colours_[row[x]];
      }
    }
    // Only the rows that look different go to the page: the menu's colour cycling changes the
    // colours of a few pictures, not the whole screen.
    int first = 0, end = h;
    if (shown_.size() == pixels_.size() && shownWidth_ == w) {
      auto same = [&](int y) {
        return std::equal(pixels_.begin() + std::ptrdiff_t(y) * w,
                          pixels_.begin() + std::ptrdiff_t(y + 1) * w,
                          shown_.begin() + std::ptrdiff_t(y) * w);
      };
      while (first < h && same(first)) ++first;
      while (end > first && same(end - 1)) --end;
    }
    if (first == end) return;
    if (shown_.size() == pixels_.size()) {
      std::copy(pixels_.begin() + std::ptrdiff_t(first) * w,
                pixels_.begin() + std::ptrdiff_t(end) * w,
                shown_.begin() + std::ptrdiff_t(first) * w);
    } else {
      shown_ = pixels_;
    }
    shownWidth_ = w;
    kretPageShow(pixels_.data(), w, h, first, end);
  }

  // The device is the page's audio context, made at the first key or click: until then sound
  // plays to nobody, in step with the clock.
  bool openAudio() override {
    if (!audioAsked_) {
      audioAsked_ = true;
      audioOpen_ = kretPageAudioAvailable() != 0;
      if (audioOpen_) machine_->sound.setOutputLatency(kAudioLatency);
    }
    return audioOpen_;
  }
  double audioLatencySeconds() const override { return double(kAudioLatency) / audioRate; }

  // Row `row` (from 1) of the screen's text grid, as a script reads it.
  const char* textRow(int row) {
    text_ = plat::textRow(machine_->screen, row);
    return text_.c_str();
  }

  // The page asks for the next samples.
  int16_t* renderAudio(int frames) {
    audioOut_.resize(size_t(frames));
    size_t done = std::min(pending_.size() - pendingFront_, size_t(frames));
    std::copy_n(pending_.begin() + std::ptrdiff_t(pendingFront_), done, audioOut_.begin());
    pendingFront_ += done;
    if (pendingFront_ == pending_.size()) pending_.clear(), pendingFront_ = 0;
    if (done < size_t(frames)) machine_->mixer.render(audioOut_.data() + done, frames - done);
    return audioOut_.data();
  }

 private:
  static uint32_t rgba(Rgb c) {
    return uint32_t(c.r) | (uint32_t(c.g) << 8) | (uint32_t(c.b) << 16) | 0xff000000u;
  }

  bool changed() const { return machine_->screen.changeCount() != shownChanges_; }

  void step(bool idle, double wakeAt) {
    bool events = takeKeys();
    if (active_ && pacer_.due(elapsed(), changed())) present();
    if (audioOpen_) feedAudio();
    if (elapsed() >= nextStore_) {
      nextStore_ = elapsed() + kStoreInterval;
      kretPageStoreFiles();
    }
    if (!idle || events) return;
    if (active_) wakeAt = pacer_.wakeAt(wakeAt, changed());
    const double left = wakeAt - elapsed();
    // Fidelity: in the browser F11 and Alt+Enter switch full screen: browsers wake a page's
    // timers no sooner than a few milliseconds, so a wait of less still hands the page back for
    // that long, so that it can draw and take events.
    const int ms = left <= 0 ? 1 : int(std::ceil(left * 1000));
    if (kretPageSleep(ms)) takeKeys();
  }

  bool takeKeys() {
    bool any = false;
    std::array<char, 64> code{}, key{};
    for (;;) {
      const int mods = kretPageNextKey(code.data(), key.data(), int(code.size()));
      if (mods < 0) break;
      any = true;
      const web::KeyEvent event{code.data(), key.data(), (mods & 1) != 0, (mods & 2) != 0,
                                (mods & 4) != 0};
      machine_->keys.push(web::translateKey(event));
    }
    return any;
  }

  // Fidelity: in the browser sound starts with the first key or click on the page. While the
  // page's audio context does not run, the sound sources move on with the clock here. Sound
  // that comes then is kept, and the context asked to run again: it plays what was kept first,
  // a little late rather than not at all.
  void feedAudio() {
    const int state = kretPageAudioState();
    const int64_t due = int64_t(elapsed() * audioRate);
    if (state == audioRunning) {
      rendered_ = due;
      return;
    }
    bool sound = pendingFront_ < pending_.size();
    while (rendered_ < due) {
      const size_t n = size_t(std::min<int64_t>(kAudioBlock, due - rendered_));
      block_.resize(n);
      machine_->mixer.render(block_.data(), n);
      rendered_ += int64_t(n);
      const bool heard =
          std::any_of(block_.begin(), block_.end(), [](int16_t s) { return s < -2 || s > 2; });
      if (state == audioNone || (!heard && !sound)) continue;
      sound = true;
      pending_.insert(pending_.end(), block_.begin(), block_.end());
    }
    if (pending_.size() - pendingFront_ > kPendingLimit) {
      pendingFront_ = pending_.size() - kPendingLimit;
    }
    if (sound && state == audioWaiting) kretPageAudioResume();
  }

  std::string title_;
  double start_ = 0;
  Machine* machine_ = nullptr;
  bool active_ = false;
  uint64_t shownChanges_ = ~uint64_t(0);
  sdl::FramePacer pacer_;
  std::vector<Rgb> frame_;
  std::vector<uint32_t> pixels_, shown_;  // the frame made now, and the one on the page
  int shownWidth_ = 0;
  std::array<uint32_t, 256> colours_{};
  double nextStore_ = 0;
  bool audioAsked_ = false, audioOpen_ = false;
  int64_t rendered_ = 0;  // samples the sources have made while no context ran
  std::vector<int16_t> block_, audioOut_;
  std::vector<int16_t> pending_;  // made while the context was waiting, played when it runs
  size_t pendingFront_ = 0;
  std::string text_;
};

}  // namespace

// In the browser build the page stands in for the window.
std::unique_ptr<Backend> makeWindowBackend(const std::string& title) {
  return std::make_unique<WebBackend>(title);
}

}  // namespace plat

// Called by the page's audio processor for each block it plays.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* kretRenderAudio(int frames) {
  return plat::current ? plat::current->renderAudio(frames) : nullptr;
}

// What the screen shows as text, for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kretTextRow(int row) {
  return plat::current ? plat::current->textRow(row) : "";
}
