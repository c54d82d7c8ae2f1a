// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Looking at windows through the X server: the connection and finding a window by its title.
// Used by the window probe of the tests and by the window benchmark.
#include <X11/Xlib.h>

#include <cstdio>
#include <memory>
#include <string>

namespace testsupport {

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using XDisplay = std::unique_ptr<Display, DisplayCloser>;

// Windows come and go while the tree is walked (toolkits make short-lived helper windows): a
// request about a window that is gone fails quietly instead of ending the caller.
inline int ignoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

inline XDisplay openDisplay() {
  XSetErrorHandler(ignoreXErrors);
  XDisplay display(XOpenDisplay(nullptr));
  if (!display) std::fprintf(stderr, "cannot open the X display\n");
  return display;
}

// The window below `w` (or `w` itself) with this title; 0 when there is none.
inline Window findNamed(Display* d, Window w, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    const bool match = title == name;
    XFree(name);
    if (match) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = findNamed(d, children[i], title);
    if (children) XFree(children);
  }
  return found;
}

}  // namespace testsupport
