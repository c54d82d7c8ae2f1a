// SPDX-License-Identifier: GPL-3.0-or-later
#include "machine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/host/headless/headless_backend.h"
#include "platform/host/script.h"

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
  if (fm_) mixer.removeSource(fm_.get());
}

Opl2* Machine::connectFm() {
  if (!fmCard || !backend_->openAudio()) return nullptr;
  fm_ = std::make_unique<Opl2>(mixer.lock());
  fm_->setLatency(backend_->audioLatencySeconds());
  mixer.addSource(fm_.get());
  return fm_.get();
}

void Machine::setScript(std::unique_ptr<Script> script) {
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
  const bool still = tick == lastPollTick_ && changes == lastPollChanges_;
  lastPollTick_ = tick;
  lastPollChanges_ = changes;
  if (!still) return 0;
  // A tune that ends within the tick is heard ending on time.
  const double queued = sound.queuedSeconds();
  return queued > 0 ? std::min(tick, now + queued) : tick;
}

void Machine::pump(bool idle) {
  run([&] { backend_->pump(idle); });
}

void Machine::idleUntil(double until) {
  // While a script runs, its lines are due at their own times: time moves at most 1 ms a step.
  if (script_) until = std::min(until, backend_->elapsed() + 0.001);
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
  if (closeRequested_) throw ProgramExit{closeStatus_};
}

void Machine::endProgram(int status) {
  files.closeAll();
  throw ProgramExit{status};
}

namespace {

double localTimeOfDay() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

void printUsage(const ProgramInfo& info) {
  std::printf(
      "Usage: %s [PLATFORM OPTIONS] [PROGRAM OPTIONS]\n%s\n\n"
      "Platform options:\n"
      "  --headless        run without a window, on a virtual clock\n"
      "  --script FILE     run a scripted session (keys, waits, screenshots, checks)\n"
      "  --clock SECONDS   time of day at start for --headless (seconds since midnight)\n"
      "  --no-fm           no FM sound card: sound effects come from the speaker\n"
      "  --help            show this help and exit\n"
      "  --version         show the version and exit\n",
      info.name.c_str(), info.summary.c_str());
  if (info.options.empty()) return;
  std::printf("\nProgram options:\n");
  for (const ProgramInfo::Option& o : info.options) {
    std::string head = o.name + " " + o.value;
    std::printf("  %-17s %s\n", head.c_str(), o.help.c_str());
  }
}

}  // namespace

int runProgram(int argc, char** argv, const ProgramInfo& info, WindowBackendFactory windowBackend,
               const std::function<void(Machine&, const std::string& commandLine)>& program) {
  bool headless = false;
  bool fmCard = true;
  std::string scriptPath;
  double startOfDay = -1;
  std::string commandLine;
  std::map<std::string, std::string> programOptions;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      if (!commandLine.empty()) commandLine += ' ';
      commandLine += arg;
      continue;
    }
    auto value = [&](const char* option) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s: %s needs a value\n", info.name.c_str(), option);
        throw ProgramExit{2};
      }
      return argv[++i];
    };
    try {
      if (arg == "--help") {
        printUsage(info);
        return 0;
      } else if (arg == "--version") {
        std::printf("%s %s\n", info.name.c_str(), info.version.c_str());
        return 0;
      } else if (arg == "--headless") {
        headless = true;
      } else if (arg == "--no-fm") {
        fmCard = false;
      } else if (arg == "--script") {
        scriptPath = value("--script");
      } else if (arg == "--clock") {
        std::string v = value("--clock");
        char* end = nullptr;
        startOfDay = std::strtod(v.c_str(), &end);
        if (*end || startOfDay < 0 || startOfDay >= secondsPerDay) {
          std::fprintf(stderr, "%s: bad --clock value '%s'\n", info.name.c_str(), v.c_str());
          return 2;
        }
      } else if (std::any_of(info.options.begin(), info.options.end(),
                             [&](const ProgramInfo::Option& o) { return o.name == arg; })) {
        programOptions[arg] = value(arg.c_str());
      } else {
        std::fprintf(stderr, "%s: unknown option '%s' (try --help)\n", info.name.c_str(),
                     arg.c_str());
        return 2;
      }
    } catch (const ProgramExit& e) {
      return e.status;
    }
  }

  std::unique_ptr<Script> script;
  if (!scriptPath.empty()) {
    try {
      script = Script::load(scriptPath);
    } catch (const ScriptError& e) {
      std::fprintf(stderr, "%s: script %s: %s\n", info.name.c_str(), scriptPath.c_str(), e.what());
      return 2;
    }
  }

  int status = 0;
  try {
    std::unique_ptr<Backend> backend = headless ? makeHeadlessBackend() : windowBackend(info.title);
    if (startOfDay < 0) startOfDay = headless ? 36000.0 : localTimeOfDay();
    Machine machine(std::move(backend), startOfDay);
    if (script) machine.setScript(std::move(script));
    machine.programOptions = std::move(programOptions);
    machine.fmCard = fmCard;
    try {
      program(machine, commandLine);
    } catch (const ProgramExit& e) {
      status = e.status;
    } catch (const ServiceError& e) {
      std::fprintf(stderr, "%s: %s\n", info.name.c_str(), e.what());
      status = 1;
    }
    // Checks the program never came to would otherwise pass unseen.
    if (status != 3 && machine.script()) {
      if (const std::string unread = machine.script()->firstUnreadCheck(); !unread.empty()) {
        std::fprintf(stderr, "%s: the program ended (status %d) before script %s\n",
                     info.name.c_str(), status, unread.c_str());
        status = 4;
      }
    }
    machine.files.closeAll();
    if (!machine.audioCapturePath.empty()) {
      std::lock_guard<std::mutex> hold(machine.mixer.lock());
      writeWav(machine.audioCapturePath, machine.mixer.captured());
    }
  } catch (const ServiceError& e) {
    std::fprintf(stderr, "%s: %s\n", info.name.c_str(), e.what());
    return 1;
  } catch (const ProgramExit& e) {
    return e.status;
  }
  return status;
}

}  // namespace plat
