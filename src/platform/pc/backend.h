// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a backend gives the machine: time, events, frames and the audio device.
#include <string>
#include <vector>

#include "display.h"

namespace plat {

class Machine;

// A picture for the program's window: the window manager shows it in title bars and task lists.
struct WindowIcon {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;  // row by row
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Called once the machine is complete.
  virtual void attach(Machine& machine) = 0;
  // Seconds since the program started.
  virtual double elapsed() = 0;
  // The program is about to show something or wait: open the window if there is none yet.
  virtual void activate() {}
  // Handles pending events (keys go to the machine's keyboard; a window close calls
  // Machine::requestClose) and presents a frame when one is due. `idle` tells that the program
  // is waiting: time passes (headless: 1 ms; real time: a short sleep).
  virtual void pump(bool idle) = 0;
  // Like pump(true), for a program that waits until elapsed() == `until`: time passes towards
  // it, at most up to it. The headless clock moves exactly there; a real-time backend handles
  // events and sleeps a little.
  virtual void idleUntil(double until) {
    (void)until;
    pump(true);
  }
  // Shows the current screen now, if there is a window.
  virtual void present() {}
  // The picture for the window, given before it opens.
  virtual void setIcon(const WindowIcon& icon) { (void)icon; }
  virtual bool realTime() const = 0;
  // Opens the audio device if it is not open yet; false when there is none (the program is then
  // silent, and no FM card is fitted).
  virtual bool openAudio() { return false; }
  // How far ahead of the device's next request sound that follows silence is placed, in
  // seconds (0 when the device keeps step with the clock).
  virtual double audioLatencySeconds() const { return 0; }
};

}  // namespace plat
