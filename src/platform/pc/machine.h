// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The machine a program runs on: display, keyboard, clock, speaker, files, and the backend that
// stands in for the PC. Programs get a Machine& and use only its services.
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio.h"
#include "backend.h"
#include "clock.h"
#include "display.h"
#include "errors.h"
#include "files.h"
#include "keyboard.h"
#include "opl2.h"
#include "sound.h"

namespace plat {

class Machine;

// What runs a program from outside, as a script does: given its turn whenever the machine pumps.
class Driver {
 public:
  virtual ~Driver() = default;
  // Runs what is due at `now` (seconds since the program started).
  virtual void run(Machine& machine, double now) = 0;
  // Nothing is left to run at `now`.
  virtual bool finished(double now) const = 0;
  // When it next needs its turn while the program waits and draws nothing (infinity: not
  // before the program's own wait ends).
  virtual double nextTurn(double now) const = 0;
  // The first check that has not run, for the report when the program ends before it; empty
  // when there is none.
  virtual std::string firstUnreadCheck() const = 0;
};

class Machine {
 public:
  explicit Machine(std::unique_ptr<Backend> backend, double startOfDay = 36000.0);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Display screen;
  Keyboard keys;
  Clock clock;
  Files files;
  Mixer mixer;
  Sound sound;
  // The I/O ports, with the FM card behind them when one is fitted: that is, when an audio
  // device is there and `fmCard` was not turned off (--no-fm) before the first access.
  Ports ports;
  bool fmCard = true;
  // Nobody can hear the FM card in this run (headless, and no recording is asked for): its
  // sound is then not made at all. Nothing the program sees changes.
  bool fmUnheard = false;

  // Handles events, runs due script lines and, when `idle`, lets a little time pass.
  void pump(bool idle);
  // The same for a program that waits until elapsed() == `until` (see Backend::idleUntil).
  void idleUntil(double until);
  // The first call that shows something or waits ends the console phase (the window opens).
  void activate();
  // Set by the host: a signal that asks the program to end (its number, 0 while none came). The
  // next pump ends the program with status 128 + that number.
  const volatile std::sig_atomic_t* endingSignal = nullptr;
  // The window was closed or the script asked to end: the next pump ends the program.
  void requestClose(int status = 0) {
    closeRequested_ = true;
    closeStatus_ = status;
  }
  // Ends the program now ("end program"): files are closed by the unwinding.
  [[noreturn]] void endProgram(int status = 0);

  void setScript(std::unique_ptr<Driver> script);
  const Driver* script() const { return script_.get(); }
  Backend& backend() { return *backend_; }
  // Written when the program ends, if the script asked for a recording.
  std::string audioCapturePath;
  // Values of the program's own "--" options that were given (see ProgramInfo::options).
  std::map<std::string, std::string> programOptions;

 private:
  template <class Step>
  void run(Step step);
  Opl2* connectFm();

  // Closed first by ~Machine: the audio device it may hold renders the mixer above.
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<Opl2> fm_;
  std::unique_ptr<Driver> script_;
  bool active_ = false;
  bool closeRequested_ = false;
  int closeStatus_ = 0;
  bool pumping_ = false;
  bool polling_ = false;  // the keyboard is being polled
  // The program polls an empty keyboard in a loop: what the last such poll saw. When the next
  // one comes within the same clock tick with nothing drawn since, nothing the program can see
  // changes before the next tick but through an event (timer readings between them showed the
  // same tick), so a real-time backend sleeps till then. So too for the first poll after such a
  // sleep, when nothing was drawn since. Returns that tick, or 0.
  double stillUntil();
  double lastPollTick_ = -1;
  uint64_t lastPollChanges_ = 0;
  bool lastPollSlept_ = false;
};

}  // namespace plat
