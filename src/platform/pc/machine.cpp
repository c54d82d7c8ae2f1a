// SPDX-License-Identifier: GPL-3.0-or-later
#include "machine.h"

#include <algorithm>
#include <cstdio>

namespace plat {

Machine::Machine(std::unique_ptr<Backend> backend, double startOfDay)
    : sound(clock, mixer), backend_(std::move(backend)) {
  clock.startOfDay = startOfDay;
  clock.elapsed = [this] { return backend_->elapsed(); };
  // Every timer reading lets 1 ms pass on the headless clock, so that a loop that reads the
  // timer until it changes comes to an end.
  clock.pump = [this](bool waiting) {
    if (waiting) activate();
    pump(true);
  };
  clock.idleUntil = [this](double until) {
    activate();
    idleUntil(until);
  };
  keys.pump = [this](bool empty) {
    activate();
    polling_ = true;
    struct Polled {
      bool& polling;
      ~Polled() { polling = false; }
    } polled{polling_};
    // Fidelity: in real time (the window and the page) the 32 polls of a flush keys take no
    // time, as on the PC: sleeping in them would throw away the keys typed while the program
    // slept (nearly a second of them).
    if (keys.flushing() && backend_->realTime()) {
      pump(false);
      return;
    }
    const double still = empty && backend_->realTime() ? stillUntil() : 0;
    if (still > 0) {
      idleUntil(still);
    } else {
      pump(empty);
    }
  };
  screen.onActivate = [this] { activate(); };
  screen.onPresent = [this] { backend_->present(); };
  screen.consoleEcho = [](std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  };
  sound.consoleBeep = [this] {
    if (active_) return false;
    std::fputc('\a', stdout);
    std::fflush(stdout);
    return true;
  };
  ports.elapsed = [this] { return backend_->elapsed(); };
  ports.connect = [this] { return connectFm(); };
  backend_->attach(*this);
}

Machine::~Machine() {
  // The backend goes first, whatever the order of the members: closing it stops the audio
  // device, whose callback renders the mixer and its sources (the speaker, the FM chip).
  backend_.reset();
  if (fm_) mixer.removeSource(fm_.get());
}

// Fidelity: in the window the card is fitted only when an audio device opens.
Opl2* Machine::connectFm() {
  if (!fmCard || !backend_->openAudio()) return nullptr;
  fm_ = std::make_unique<Opl2>(mixer.lock());
  fm_->setLatency(backend_->audioLatencySeconds());
  if (fmUnheard) fm_->setUnheard();
  mixer.addSource(fm_.get());
  return fm_.get();
}

void Machine::setScript(std::unique_ptr<Driver> script) {
  script_ = std::move(script);
}

void Machine::activate() {
  if (active_) return;
  active_ = true;
  screen.consoleEcho = nullptr;
  backend_->activate();
}

double Machine::stillUntil() {
  const double now = backend_->elapsed();
  const double tick = clock.nextTick(now);
  const uint64_t changes = screen.changeCount();
  // Fidelity: in real time the first empty poll after a sleep to a clock tick sleeps on.
  // Woken at the tick the last poll slept to, the program came round its loop to the next poll
  // with nothing drawn: it waits as it did in the tick before.
  const bool wokeAtItsTick =
      lastPollSlept_ && tick > lastPollTick_ && tick - lastPollTick_ < 1.5 / ticksPerSecond;
  const bool still = (tick == lastPollTick_ || wokeAtItsTick) && changes == lastPollChanges_;
  lastPollTick_ = tick;
  lastPollChanges_ = changes;
  lastPollSlept_ = still;
  if (!still) return 0;
  // A tune that ends within the tick is heard ending on time.
  const double queued = sound.queuedSeconds();
  return queued > 0 ? std::min(tick, now + queued) : tick;
}

void Machine::pump(bool idle) {
  run([&] { backend_->pump(idle); });
}

void Machine::idleUntil(double until) {
  // While a script runs, its lines are due at their own times. Headless, time moves at most
  // 1 ms a step; in real time the wait lasts until the script's next turn, so that a script
  // waiting in the window costs what the program waiting there costs.
  if (script_) {
    const double now = backend_->elapsed();
    until = std::min(until, backend_->realTime() ? script_->nextTurn(now) : now + 0.001);
  }
  run([&] { backend_->idleUntil(until); });
}

template <class Step>
void Machine::run(Step step) {
  if (pumping_) return;
  pumping_ = true;
  try {
    step();
    if (script_) {
      double now = backend_->elapsed();
      script_->run(*this, now);
      // A scan character that wait for key holds back is only ever taken by wait for key: a
      // program that polls instead cannot read it, so it no longer keeps the run going then.
      const bool keysLeft = polling_ ? keys.waiting() > 0 : !keys.empty();
      if (script_->finished(now) && !keysLeft) requestClose(0);
    }
  } catch (...) {
    pumping_ = false;
    throw;
  }
  pumping_ = false;
  // Fidelity: closing the window, SIGTERM, SIGINT and SIGHUP end the program only between its
  // operations: here, at its next look at its events.
  if (endingSignal && *endingSignal != 0 && !closeRequested_) requestClose(128 + *endingSignal);
  if (closeRequested_) throw ProgramExit{closeStatus_};
}

void Machine::endProgram(int status) {
  files.closeAll();
  throw ProgramExit{status};
}

}  // namespace plat
