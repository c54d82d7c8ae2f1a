// SPDX-License-Identifier: GPL-3.0-or-later
// Looks at the real window from outside, as the X server has it:
//   window_probe grab TITLE OUT.png       saves the window's content (waits up to 30 s for it)
//   window_probe keys TITLE KEY...        types keys into the window (XTest); a KEY is a keysym
//                                         name, optionally after modifiers: Shift+a, Control+c
//   window_probe resize TITLE W H         resizes the window as a window manager would
//   window_probe close TITLE              asks the window to close, as its close button does
//   window_probe icon TITLE OUT.png       saves the window's own icon (_NET_WM_ICON, the first)
//   window_probe same A.png B.png         the two pictures have the same size and pixels
//   window_probe shows SHOT.png WIN.png   the window shows the shot stretched to 4:3 and centred
// Exit status 0 when all is well, 1 otherwise (with a message).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <png.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "x_window.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel
  uint32_t at(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

bool readPng(const char* path, Picture& pic) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    std::fprintf(stderr, "cannot read %s: %s\n", path, image.message);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  pic.width = int(image.width);
  pic.height = int(image.height);
  pic.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pic.rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "cannot read %s: %s\n", path, image.message);
    return false;
  }
  return true;
}

bool writePng(const char* path, const Picture& pic) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(pic.width);
  image.height = png_uint_32(pic.height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path, 0, pic.rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "cannot write %s: %s\n", path, image.message);
    return false;
  }
  return true;
}

using testsupport::findNamed;
using testsupport::openDisplay;
using testsupport::XDisplay;

// The mapped window with this title, waiting for it up to 30 seconds (a sanitizer build on a
// busy machine can take long to open it).
Window waitForWindow(Display* d, const std::string& title) {
  for (int tries = 0; tries < 600; ++tries) {
    Window w = findNamed(d, DefaultRootWindow(d), title);
    XWindowAttributes attrs;
    if (w && XGetWindowAttributes(d, w, &attrs) && attrs.map_state == IsViewable) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::fprintf(stderr, "no window titled \"%s\"\n", title.c_str());
  return 0;
}

int shift(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}

int grab(const std::string& title, const char* out) {
  XDisplay d = openDisplay();
  if (!d) return 1;
  Window w = waitForWindow(d.get(), title);
  if (!w) return 1;
  XWindowAttributes attrs;
  XGetWindowAttributes(d.get(), w, &attrs);
  XImage* image = XGetImage(d.get(), w, 0, 0, unsigned(attrs.width), unsigned(attrs.height),
                            AllPlanes, ZPixmap);
  if (!image) {
    std::fprintf(stderr, "cannot read the window's content\n");
    return 1;
  }
  Picture pic;
  pic.width = attrs.width;
  pic.height = attrs.height;
  pic.rgb.resize(size_t(pic.width) * pic.height * 3);
  const int rs = shift(image->red_mask), gs = shift(image->green_mask),
            bs = shift(image->blue_mask);
  for (int y = 0; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      uint8_t* q = &pic.rgb[(size_t(y) * pic.width + x) * 3];
      q[0] = uint8_t((p & image->red_mask) >> rs);
      q[1] = uint8_t((p & image->green_mask) >> gs);
      q[2] = uint8_t((p & image->blue_mask) >> bs);
    }
  }
  XDestroyImage(image);
  std::printf("window %dx%d\n", pic.width, pic.height);
  return writePng(out, pic) ? 0 : 1;
}

// Gives a keysym a key code of its own when the keyboard map has none for it.
KeyCode codeFor(Display* d, KeySym sym) {
  KeyCode code = XKeysymToKeycode(d, sym);
  if (code) return code;
  int low, high;
  XDisplayKeycodes(d, &low, &high);
  int perCode = 0;
  KeySym* map = XGetKeyboardMapping(d, KeyCode(low), high - low + 1, &perCode);
  for (int c = high; c >= low && !code; --c) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i) empty = empty && map[(c - low) * perCode + i] == NoSymbol;
    if (empty) {
      KeySym syms[2] = {sym, sym};
      XChangeKeyboardMapping(d, c, 2, syms, 1);
      XSync(d, False);
      code = KeyCode(c);
    }
  }
  XFree(map);
  return code;
}

int keys(const std::string& title, int count, char** names) {
  XDisplay d = openDisplay();
  if (!d) return 1;
  int event, error, major, minor;
  if (!XTestQueryExtension(d.get(), &event, &error, &major, &minor)) {
    std::fprintf(stderr, "the X server has no XTest\n");
    return 1;
  }
  Window w = waitForWindow(d.get(), title);
  if (!w) return 1;
  XWindowAttributes attrs;
  XGetWindowAttributes(d.get(), w, &attrs);
  XWarpPointer(d.get(), None, w, 0, 0, 0, 0, attrs.width / 2, attrs.height / 2);
  XSetInputFocus(d.get(), w, RevertToPointerRoot, CurrentTime);
  XSync(d.get(), False);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (int i = 0; i < count; ++i) {
    std::vector<KeyCode> held;
    std::string name = names[i];
    for (size_t plus; (plus = name.find('+')) != std::string::npos && plus + 1 < name.size();) {
      std::string mod = name.substr(0, plus);
      name.erase(0, plus + 1);
      KeySym sym = mod == "Shift"     ? XK_Shift_L
                   : mod == "Control" ? XK_Control_L
                   : mod == "Alt"     ? XK_Alt_L
                                      : NoSymbol;
      if (sym == NoSymbol) {
        std::fprintf(stderr, "unknown modifier %s\n", mod.c_str());
        return 1;
      }
      held.push_back(XKeysymToKeycode(d.get(), sym));
    }
    KeySym sym = XStringToKeysym(name.c_str());
    KeyCode code = sym == NoSymbol ? 0 : codeFor(d.get(), sym);
    if (!code) {
      std::fprintf(stderr, "unknown key %s\n", name.c_str());
      return 1;
    }
    for (KeyCode c : held) XTestFakeKeyEvent(d.get(), c, True, CurrentTime);
    XTestFakeKeyEvent(d.get(), code, True, CurrentTime);
    XTestFakeKeyEvent(d.get(), code, False, CurrentTime);
    for (auto c = held.rbegin(); c != held.rend(); ++c)
      XTestFakeKeyEvent(d.get(), *c, False, CurrentTime);
    XSync(d.get(), False);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  return 0;
}

// With the pointer moved over the middle of the window: whether the server shows a pointer
// there (any pixel of the cursor image not fully transparent). Exit status 0 when hidden.
int pointer(const std::string& title) {
  XDisplay d = openDisplay();
  if (!d) return 1;
  int event, error;
  if (!XFixesQueryExtension(d.get(), &event, &error)) {
    std::fprintf(stderr, "the X server has no XFixes\n");
    return 2;
  }
  Window w = waitForWindow(d.get(), title);
  if (!w) return 2;
  XWindowAttributes attrs;
  XGetWindowAttributes(d.get(), w, &attrs);
  XWarpPointer(d.get(), None, w, 0, 0, 0, 0, attrs.width / 2, attrs.height / 2);
  XSync(d.get(), False);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  XFixesCursorImage* image = XFixesGetCursorImage(d.get());
  if (!image) {
    std::fprintf(stderr, "no cursor image\n");
    return 2;
  }
  long shown = 0;
  for (long i = 0; i < long(image->width) * image->height; ++i)
    shown += (image->pixels[i] >> 24) != 0;
  XFree(image);
  std::printf("pointer %s (%ld pixels)\n", shown ? "shown" : "hidden", shown);
  return shown ? 1 : 0;
}

// Standing in for a window manager, which this server lacks: presses the keys into the window
// and prints each request the window makes to have its full-screen state added, removed or
// toggled ("fullscreen add", ...).
int fullScreen(const std::string& title, int count, char** names) {
  XDisplay d = openDisplay();
  if (!d) return 1;
  Window w = waitForWindow(d.get(), title);
  if (!w) return 1;
  const Atom state = XInternAtom(d.get(), "_NET_WM_STATE", False);
  const Atom full = XInternAtom(d.get(), "_NET_WM_STATE_FULLSCREEN", False);
  XSelectInput(d.get(), DefaultRootWindow(d.get()), SubstructureRedirectMask);
  XSync(d.get(), False);
  if (keys(title, count, names) != 0) return 1;
  // One request a key is expected: waited for up to 5 seconds, as a loaded machine may be slow.
  const char* actions[] = {"remove", "add", "toggle"};
  int seen = 0;
  for (int tries = 0; tries < 100 && seen < count; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    while (XPending(d.get())) {
      XEvent e;
      XNextEvent(d.get(), &e);
      if (e.type == ClientMessage && e.xclient.window == w && e.xclient.message_type == state &&
          (Atom(e.xclient.data.l[1]) == full || Atom(e.xclient.data.l[2]) == full) &&
          e.xclient.data.l[0] >= 0 && e.xclient.data.l[0] <= 2) {
        std::printf("fullscreen %s\n", actions[e.xclient.data.l[0]]);
        ++seen;
      } else if (e.type == MapRequest) {
        XMapWindow(d.get(), e.xmaprequest.window);  // as the server would without us
      }
    }
  }
  return 0;
}

int resize(const std::string& title, int width, int height) {
  XDisplay d = openDisplay();
  if (!d) return 1;
  Window w = waitForWindow(d.get(), title);
  if (!w) return 1;
  XResizeWindow(d.get(), w, unsigned(width), unsigned(height));
  XSync(d.get(), False);
  return 0;
}

int close(const std::string& title) {
  XDisplay d = openDisplay();
  if (!d) return 1;
  Window w = waitForWindow(d.get(), title);
  if (!w) return 1;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d.get(), "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d.get(), "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d.get(), w, False, NoEventMask, &e);
  XSync(d.get(), False);
  return 0;
}

int same(const char* a, const char* b) {
  Picture pa, pb;
  if (!readPng(a, pa) || !readPng(b, pb)) return 1;
  if (pa.width != pb.width || pa.height != pb.height) {
    std::fprintf(stderr, "%s is %dx%d, %s is %dx%d\n", a, pa.width, pa.height, b, pb.width,
                 pb.height);
    return 1;
  }
  for (int y = 0; y < pa.height; ++y) {
    for (int x = 0; x < pa.width; ++x) {
      if (pa.at(x, y) != pb.at(x, y)) {
        std::fprintf(stderr, "%s and %s differ first at (%d, %d): %06x, %06x\n", a, b, x, y,
                     pa.at(x, y), pb.at(x, y));
        return 1;
      }
    }
  }
  return 0;
}

// Every window pixel whose source pixel lies inside a patch of one colour must show that
// colour, so rounding at the edges of the stretched pixels does not matter; the bars beside
// the picture must be black.
int shows(const char* shotPath, const char* windowPath) {
  Picture shot, win;
  if (!readPng(shotPath, shot) || !readPng(windowPath, win)) return 1;
  int w = win.width, h = win.height;
  if (int64_t(w) * 3 > int64_t(h) * 4) {
    w = h * 4 / 3;
  } else {
    h = w * 3 / 4;
  }
  const int x0 = (win.width - w) / 2, y0 = (win.height - h) / 2;
  auto uniform = [&](int sx, int sy) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        int x = sx + dx, y = sy + dy;
        if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) continue;
        if (shot.at(x, y) != shot.at(sx, sy)) return false;
      }
    }
    return true;
  };
  long checked = 0, wrong = 0;
  for (int y = 0; y < win.height; ++y) {
    for (int x = 0; x < win.width; ++x) {
      const bool inside = x >= x0 && y >= y0 && x < x0 + w && y < y0 + h;
      uint32_t want;
      if (inside) {
        const int sx = int((int64_t(x - x0) * 2 + 1) * shot.width / (2 * int64_t(w)));
        const int sy = int((int64_t(y - y0) * 2 + 1) * shot.height / (2 * int64_t(h)));
        if (!uniform(sx, sy)) continue;
        want = shot.at(sx, sy);
      } else {
        want = 0;
      }
      ++checked;
      if (win.at(x, y) != want && wrong++ < 5) {
        std::fprintf(stderr, "window pixel (%d, %d) is %06x, expected %06x\n", x, y, win.at(x, y),
                     want);
      }
    }
  }
  const uint32_t centreWin = win.at(win.width / 2, win.height / 2);
  const uint32_t centreShot = shot.at(shot.width / 2, shot.height / 2);
  if (centreWin != centreShot) {
    std::fprintf(stderr, "centre of the window is %06x, of the shot %06x\n", centreWin, centreShot);
    return 1;
  }
  if (wrong || checked < long(win.width) * win.height / 2) {
    std::fprintf(stderr, "%ld of %ld checked window pixels differ from %s\n", wrong, checked,
                 shotPath);
    return 1;
  }
  return 0;
}

int icon(const std::string& title, const char* out) {
  XDisplay d = openDisplay();
  if (!d) return 1;
  Window w = waitForWindow(d.get(), title);
  if (!w) return 1;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(d.get(), "_NET_WM_ICON", False);
  if (XGetWindowProperty(d.get(), w, property, 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) != Success ||
      !data) {
    std::fprintf(stderr, "the window has no icon\n");
    return 1;
  }
  std::unique_ptr<unsigned char, int (*)(void*)> hold(data, XFree);
  // Format-32 properties come as longs: width, height, then one ARGB pixel each.
  const auto* cells = reinterpret_cast<const unsigned long*>(data);
  if (format != 32 || count < 2 || cells[0] == 0 || cells[1] == 0 ||
      count < 2 + cells[0] * cells[1]) {
    std::fprintf(stderr, "the window's icon is malformed\n");
    return 1;
  }
  Picture pic;
  pic.width = int(cells[0]);
  pic.height = int(cells[1]);
  pic.rgb.resize(size_t(pic.width) * pic.height * 3);
  for (size_t i = 0; i < size_t(pic.width) * pic.height; ++i) {
    pic.rgb[i * 3] = uint8_t(cells[2 + i] >> 16);
    pic.rgb[i * 3 + 1] = uint8_t(cells[2 + i] >> 8);
    pic.rgb[i * 3 + 2] = uint8_t(cells[2 + i]);
  }
  return writePng(out, pic) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "grab" && argc == 4) return grab(argv[2], argv[3]);
  if (command == "keys" && argc >= 3) return keys(argv[2], argc - 3, argv + 3);
  if (command == "resize" && argc == 5)
    return resize(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (command == "close" && argc == 3) return close(argv[2]);
  if (command == "pointer" && argc == 3) return pointer(argv[2]);
  if (command == "fullscreen" && argc >= 3) return fullScreen(argv[2], argc - 3, argv + 3);
  if (command == "icon" && argc == 4) return icon(argv[2], argv[3]);
  if (command == "same" && argc == 4) return same(argv[2], argv[3]);
  if (command == "shows" && argc == 4) return shows(argv[2], argv[3]);
  std::fprintf(
      stderr,
      "usage: window_probe grab|keys|resize|close|pointer|fullscreen|icon|same|shows ...\n");
  return 2;
}
