// SPDX-License-Identifier: GPL-3.0-or-later
#include "script.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "platform/pc/machine.h"
#include "png.h"
#include "screen_text.h"

namespace plat {

namespace {

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Code points of a UTF-8 string, so that columns count characters.
std::u32string decodeUtf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    uint8_t c = uint8_t(s[i]);
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + size_t(k) < s.size(); ++k)
      cp = cp << 6 | (uint8_t(s[i + k]) & 0x3F);
    out += cp;
    i += size_t(extra) + 1;
  }
  return out;
}

std::string encodeUtf8(const std::u32string& s) {
  std::string out;
  for (char32_t cp : s) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | cp >> 6), out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | cp >> 12), out += char(0x80 | (cp >> 6 & 0x3F)),
          out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | cp >> 18), out += char(0x80 | (cp >> 12 & 0x3F));
      out += char(0x80 | (cp >> 6 & 0x3F)), out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Reads "ROW COL TEXT" of an expect or until line into the line.
void readPosition(std::istringstream& words, int number, const std::string& usage, int& row,
                  int& column, std::string& text) {
  if (!(words >> row >> column) || row < 1 || column < 1) throw ScriptError(number, usage);
  std::getline(words, text);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  if (text.empty()) throw ScriptError(number, usage);
}

// A number of seconds as a script writes it; false for anything else.
bool readSeconds(const std::string& word, double& seconds) {
  try {
    size_t used = 0;
    seconds = std::stod(word, &used);
    return used == word.size() && seconds >= 0;
  } catch (const std::exception&) {
    return false;
  }
}

// What the text grid shows from (row, column) on, as many characters as `want` has.
std::u32string seenAt(const std::string& row, int column, const std::u32string& want) {
  const std::u32string line = decodeUtf8(row);
  if (size_t(column - 1) >= line.size()) return {};
  return line.substr(size_t(column - 1), want.size());
}

void printGrid(const std::vector<std::string>& grid) {
  for (size_t r = 0; r < grid.size(); ++r)
    std::fprintf(stderr, "%2zu|%s|\n", r + 1, grid[r].c_str());
}

}  // namespace

std::string keyForName(const std::string& name) {
  static const struct {
    const char* name;
    const char* key;
    size_t length;
  } named[] = {{"Up", "\0H", 2},   {"Down", "\0P", 2}, {"Left", "\0K", 2},     {"Right", "\0M", 2},
               {"Enter", "\r", 1}, {"Esc", "\x1b", 1}, {"Backspace", "\b", 1}, {"Space", " ", 1},
               {"Tab", "\t", 1},   {"Home", "\0G", 2}, {"End", "\0O", 2},      {"PgUp", "\0I", 2},
               {"PgDn", "\0Q", 2}, {"Ins", "\0R", 2},  {"Del", "\0S", 2}};
  for (const auto& n : named) {
    if (name == n.name) return std::string(n.key, n.length);
  }
  if (name.size() >= 2 && name[0] == 'F') {
    int f = std::atoi(name.c_str() + 1);
    if (f >= 1 && f <= 10 && name.compare(1, std::string::npos, std::to_string(f)) == 0)
      return cursorKey(char(';' + f - 1));
  }
  if (name.size() == 1 && uint8_t(name[0]) > 32 && uint8_t(name[0]) < 127) return name;
  // "Shift+F1", "Ctrl+Left", "Alt+X": the keys with their modifier, as the PC gives them.
  for (const auto& [prefix, firstF] :
       {std::pair{"Shift+", scan::shiftF1}, {"Ctrl+", scan::ctrlF1}, {"Alt+", scan::altF1}}) {
    const std::string p = prefix;
    if (name.rfind(p, 0) != 0) continue;
    const std::string plain = keyForName(name.substr(p.size()));
    if (plain.size() == 2 && plain[1] >= scan::f1 && plain[1] <= scan::f1 + 9)
      return cursorKey(char(firstF + (plain[1] - scan::f1)));
    char c = 0;
    if (p == "Ctrl+" && plain.size() == 2) c = scan::withCtrl(plain[1]);
    if (p == "Alt+" && plain.size() == 1) c = scan::altKey(plain[0]);
    return c ? cursorKey(c) : std::string();
  }
  return {};
}

std::unique_ptr<Script> Script::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(0, "cannot read script " + path);
  // Read in pieces up to a limit: a device without end (/dev/zero) is refused, not held whole.
  std::string text;
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    if (text.size() + size_t(in.gcount()) > largestScript)
      throw ScriptError(0, "script too large " + path);
    text.append(block, size_t(in.gcount()));
  }
  if (in.bad()) throw ScriptError(0, "cannot read script " + path);
  return parse(text);
}

std::unique_ptr<Script> Script::parse(const std::string& text) {
  auto script = std::make_unique<Script>();
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    std::string content = raw;
    Line line{number, {}, {}, 0, 0, 0, {}};
    // "type" keeps the rest of its line as it stands, "#" included.
    std::string stripped = trim(content);
    if (stripped.rfind("type ", 0) == 0 || stripped == "type") {
      line.command = "type";
      std::string rest = content.substr(content.find("type") + 4);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      if (!rest.empty() && rest.back() == '\r') rest.pop_back();
      for (char c : rest) line.keys.push_back(std::string(1, c));
      script->lines_.push_back(std::move(line));
      continue;
    }
    if (size_t hash = content.find('#'); hash != std::string::npos) {
      // "key #" names the character itself.
      if (!(stripped.rfind("key", 0) == 0 && hash > 0 && content[hash - 1] == ' ' &&
            (hash + 1 == content.size() || content[hash + 1] == ' '))) {
        content.erase(hash);
      }
    }
    std::istringstream words(content);
    std::string command;
    if (!(words >> command)) continue;
    line.command = command;
    if (command == "key") {
      std::string name;
      while (words >> name) {
        std::string key = keyForName(name);
        if (key.empty()) throw ScriptError(number, "unknown key '" + name + "'");
        line.keys.push_back(key);
      }
      if (line.keys.empty()) throw ScriptError(number, "key needs at least one key name");
    } else if (command == "wait") {
      std::string value, extra;
      if (!(words >> value) || (words >> extra)) throw ScriptError(number, "wait needs SECONDS");
      if (!readSeconds(value, line.seconds)) {
        throw ScriptError(number, "bad number of seconds '" + value + "'");
      }
    } else if (command == "shot" || command == "dump" || command == "audio") {
      std::string file, extra;
      if (!(words >> file) || (words >> extra)) throw ScriptError(number, command + " needs FILE");
      line.text = file;
    } else if (command == "expect") {
      readPosition(words, number, "expect needs ROW COL TEXT", line.row, line.column, line.text);
    } else if (command == "until") {
      readPosition(words, number, "until needs ROW COL TEXT [SECONDS]", line.row, line.column,
                   line.text);
      // A last word that is a number is the limit, when some text stands before it.
      const size_t blank = line.text.find_last_of(' ');
      if (blank != std::string::npos && blank > 0 &&
          readSeconds(line.text.substr(blank + 1), line.seconds)) {
        line.text.erase(blank);
      } else {
        line.seconds = defaultUntilSeconds;
      }
    } else if (command == "await") {
      std::string file, limit, extra;
      if (!(words >> file) || (words >> limit && words >> extra))
        throw ScriptError(number, "await needs FILE [SECONDS]");
      line.text = file;
      line.seconds = defaultUntilSeconds;
      if (!limit.empty() && !readSeconds(limit, line.seconds))
        throw ScriptError(number, "bad number of seconds '" + limit + "'");
    } else if (command == "close") {
      std::string extra;
      if (words >> extra) throw ScriptError(number, "close takes nothing");
    } else {
      throw ScriptError(number, "unknown command '" + command + "'");
    }
    script->lines_.push_back(std::move(line));
  }
  return script;
}

void Script::run(Machine& machine, double now) {
  while (next_ < lines_.size() && now >= resumeAt_) {
    const Line& line = lines_[next_++];
    if (line.command == "key" || line.command == "type") {
      for (const std::string& k : line.keys) machine.keys.push(k);
    } else if (line.command == "wait") {
      resumeAt_ = now + line.seconds;
    } else if (line.command == "shot") {
      writeScreenshot(line.text, machine.screen);
    } else if (line.command == "dump") {
      std::FILE* f = std::fopen(line.text.c_str(), "wb");
      if (!f) throw ServiceError("dump", "cannot write " + line.text);
      for (const std::string& row : textGrid(machine.screen)) std::fprintf(f, "%s\n", row.c_str());
      std::fclose(f);
    } else if (line.command == "expect" || line.command == "until") {
      // A waiting until looks again only when the screen has changed, or to give up.
      if (line.command == "until" && waitingUntil_ &&
          untilLooked_ == machine.screen.changeCount() && now <= untilLimit_) {
        --next_;
        return;
      }
      untilLooked_ = machine.screen.changeCount();
      // Only the row looked at is read: an until looks at every change of the screen.
      const std::u32string want = decodeUtf8(line.text);
      const std::u32string seen = seenAt(textRow(machine.screen, line.row), line.column, want);
      if (seen == want) {
        waitingUntil_ = false;
        continue;
      }
      if (line.command == "until") {
        if (!waitingUntil_) {
          waitingUntil_ = true;
          untilLimit_ = now + line.seconds;
        }
        if (now <= untilLimit_) {
          --next_;  // this line again at the next look
          return;
        }
        std::fprintf(stderr,
                     "script line %d: waited %g s for \"%s\" at row %d, column %d, saw \"%s\"\n",
                     line.number, line.seconds, line.text.c_str(), line.row, line.column,
                     encodeUtf8(seen).c_str());
      } else {
        std::fprintf(stderr, "script line %d: expected \"%s\" at row %d, column %d, saw \"%s\"\n",
                     line.number, line.text.c_str(), line.row, line.column,
                     encodeUtf8(seen).c_str());
      }
      printGrid(textGrid(machine.screen));
      throw ProgramExit{3};
    } else if (line.command == "await") {
      // Another program writes the file: the wait is in real time, and the program's own time
      // stands still meanwhile.
      const auto limit =
          std::chrono::steady_clock::now() + std::chrono::duration<double>(line.seconds);
      while (::access(line.text.c_str(), F_OK) != 0) {
        if (std::chrono::steady_clock::now() > limit) {
          std::fprintf(stderr, "script line %d: waited %g s for the file %s\n", line.number,
                       line.seconds, line.text.c_str());
          throw ProgramExit{3};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    } else if (line.command == "audio") {
      machine.audioCapturePath = line.text;
      machine.mixer.startCapture();
    } else if (line.command == "close") {
      machine.requestClose(0);
    }
  }
}

double Script::nextTurn(double now) const {
  if (waitingUntil_) return untilLimit_;
  if (resumeAt_ > now) return resumeAt_;
  return next_ < lines_.size() ? now : std::numeric_limits<double>::infinity();
}

bool Script::records() const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [](const Line& line) { return line.command == "audio"; });
}

std::string Script::firstUnreadCheck() const {
  for (size_t i = next_; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.command != "expect" && line.command != "until") continue;
    return "line " + std::to_string(line.number) + ": " + line.command + " " +
           std::to_string(line.row) + " " + std::to_string(line.column) + " " + line.text;
  }
  return {};
}

}  // namespace plat
