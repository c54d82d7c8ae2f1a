// SPDX-License-Identifier: GPL-3.0-or-later
#include "program.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>

#include "platform/host/headless/headless_backend.h"
#include "platform/host/script.h"

namespace plat {

namespace {

// Fidelity: closing the window, SIGTERM, SIGINT and SIGHUP end the program only between its
// operations.
// A signal that asks the program to end (SIGTERM, SIGINT, SIGHUP), caught and kept until the
// machine next looks at its events: the program ends there, between two of its operations,
// never in the middle of a save.
volatile std::sig_atomic_t endingSignal = 0;

void keepEndingSignal(int signal) {
  if (endingSignal == 0) endingSignal = signal;
}

void catchEndingSignals() {
  struct sigaction action {};
  action.sa_handler = keepEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a save waiting for the folder's lock goes on waiting
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

namespace {

double localTimeOfDay() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

void printUsage(const ProgramInfo& info) {
  std::printf(
      "Usage: %s [OPTIONS]\n%s\n\n"
      "Platform options:\n"
      "  --headless        run without a window, on a virtual clock (needs --script)\n"
      "  --script FILE     run a scripted session (keys, waits, screenshots, checks)\n"
      "  --clock SECONDS   time of day at start for --headless (seconds since midnight)\n",
      info.name.c_str(), info.summary.c_str());
  if (info.fmCard) {
    std::printf("  --no-fm           no FM sound card: sound effects come from the speaker\n");
  }
  std::printf(
      "  --help            show this help and exit\n"
      "  --version         show the version and exit\n");
  if (!info.options.empty()) {
    std::printf("\nProgram options:\n");
    for (const ProgramInfo::Option& o : info.options) {
      std::string head = o.name + " " + o.value;
      std::printf("  %-17s %s\n", head.c_str(), o.help.c_str());
    }
  }
  if (!info.details.empty()) std::printf("\n%s", info.details.c_str());
}

int runMachine(int argc, char** argv, const ProgramInfo& info, WindowBackendFactory windowBackend,
               const std::function<void(Machine&, const std::string& commandLine)>& program);

}  // namespace

int runProgram(int argc, char** argv, const ProgramInfo& info, WindowBackendFactory windowBackend,
               const std::function<void(Machine&, const std::string& commandLine)>& program) {
  // A write beyond the file size limit is a failed write (a full disk), not the end of the
  // program.
  std::signal(SIGXFSZ, SIG_IGN);
  catchEndingSignals();
  const int status = runMachine(argc, argv, info, windowBackend, program);
  // Ended by a signal: once everything is closed, the signal ends the process as its sender
  // expects.
  if (const int signal = endingSignal; signal != 0 && status == 128 + signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  return status;
}

namespace {

int runMachine(int argc, char** argv, const ProgramInfo& info, WindowBackendFactory windowBackend,
               const std::function<void(Machine&, const std::string& commandLine)>& program) {
  bool headless = false;
  bool fmCard = true;
  std::string scriptPath;
  bool scriptGiven = false;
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
      } else if (arg == "--no-fm" && info.fmCard) {
        // Fidelity: gridpad takes --path DIR: --no-fm is an option of kret only.
        fmCard = false;
      } else if (arg == "--script") {
        scriptPath = value("--script");
        scriptGiven = true;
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

  // Without a script a headless run would wait for keys that never come.
  if (scriptGiven && scriptPath.empty()) {
    std::fprintf(stderr, "%s: --script needs a file name\n", info.name.c_str());
    return 2;
  }
  if (headless && !scriptGiven) {
    std::fprintf(stderr, "%s: --headless needs --script FILE\n", info.name.c_str());
    return 2;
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
    if (!info.icon.pixels.empty()) backend->setIcon(info.icon);
    if (startOfDay < 0) startOfDay = headless ? 36000.0 : localTimeOfDay();
    Machine machine(std::move(backend), startOfDay);
    // Headless, only a recording hears the FM card.
    machine.fmUnheard = headless && !(script && script->records());
    if (script) machine.setScript(std::move(script));
    machine.endingSignal = &endingSignal;
    machine.programOptions = std::move(programOptions);
    machine.fmCard = fmCard;
    try {
      program(machine, commandLine);
    } catch (const ProgramExit& e) {
      status = e.status;
    } catch (const ServiceError& e) {
      std::fprintf(stderr, "%s: %s\n", info.name.c_str(), e.what());
      status = 1;
    } catch (const std::exception& e) {
      // Whatever else fails ends the program with its message, not with an abort.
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
  } catch (const CannotRun& e) {
    std::fprintf(stderr, "%s: %s\n", info.name.c_str(), e.what());
    return 1;
  } catch (const ProgramExit& e) {
    return e.status;
  }
  return status;
}

}  // namespace

}  // namespace plat
