// SPDX-License-Identifier: GPL-3.0-or-later
// Checking, saving and deleting fields, and the small number entry they ask with.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "screens.h"
#include "shared/field.h"

namespace editor {

namespace {

constexpr char fullBlock = char(219);
constexpr size_t recordLength = shared::fieldRecordLength;

void clearMessageRows(plat::Display& screen, int first, int last, int width) {
  for (int row = first; row <= last; ++row)
    printAt(screen, row, 59, std::string(size_t(width), ' '), false);
}

bool inRange(int n, int low, int high) {
  return n >= low && n <= high;
}

// Fidelity: gridpad writes every change of the field file through a copy that then takes the
// place of "krettot.fld" in one step.
// One change of the field file, made under the lock of its folder on the file as it is now
// (another editor may have saved or deleted fields meanwhile): `change` gets the whole records
// and their count and changes them; the file is then replaced in one step, so that it is never
// missing nor half written. Returns the number of fields after the change.
int changeFieldFile(plat::Files& files, const std::function<void(std::string&, int)>& change) {
  const plat::FolderLock lock = files.lockFolderOf(shared::fieldFileName);
  std::string records = files.readForSave(
      shared::fieldFileName, size_t(shared::largestFieldCount) * recordLength + recordLength - 1);
  // A piece of a record at the end is no field; it goes with the rewrite.
  const int count = int(records.size() / recordLength);
  records.resize(size_t(count) * recordLength);
  change(records, count);
  files.saveWhole(shared::fieldFileName, records);
  return int(records.size() / recordLength);
}

// The loaded field's label at the top right, after its number has changed.
void showFieldLabel(plat::Display& screen, const EditorState& s) {
  const std::string label = s.fieldLoaded ? "Field:" + numberText(s.fieldNumber) : "";
  printAt(screen, 5, 58, label + std::string(12 - label.size(), ' '), false);
}

}  // namespace

int numberValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string number;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) number += text[i++];
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(uint8_t(c))) {
      number += c;
    } else if (c == '.' && !point) {
      point = true;
      number += c;
    } else {
      break;
    }
  }
  const double value = std::strtod(number.c_str(), nullptr);  // "", "-" or "." read 0
  // Halves go to the even neighbour; the entry's two characters stay far inside the range.
  return int(std::clamp(std::nearbyint(value), -32768.0, 32767.0));
}

std::string enterNumber(plat::Machine& m, std::string_view prompt, int maxLength, bool upperCase) {
  plat::Display& screen = m.screen;
  screen.print(prompt, false);
  const int row = screen.cursorRow();
  auto back = [&](int columns) { screen.locate(row, screen.cursorColumn() - columns); };
  std::string text;
  for (;;) {
    if (int(text.size()) < maxLength) {
      screen.print(std::string(1, fullBlock), false);
      back(1);
    } else {
      back(1);
      screen.print(text.substr(text.size() - 1), false);
    }
    const char key = m.keys.waitForKey();
    if (key == '\r') {
      screen.print("");
      return text;
    }
    if (key == '\b') {
      if (text.empty()) {
        m.sound.speakerTone(400, 0.2);
      } else if (int(text.size()) < maxLength) {
        back(1);
        screen.print("  ", false);
        text.pop_back();
        back(2);
      } else {
        back(1);
        screen.print(" ", false);
        text.pop_back();
        back(1);
      }
    } else if (uint8_t(key) >= 32 && uint8_t(key) <= 127) {
      const char c = upperCase ? char(std::toupper(uint8_t(key))) : key;
      if (int(text.size()) < maxLength) {
        screen.print(std::string(1, c), false);
        text += c;
      } else {
        back(1);
        screen.print(std::string(1, c), false);
        text.back() = c;
      }
    }
  }
}

bool validateField(plat::Machine& m, const EditorState& s) {
  plat::Display& screen = m.screen;
  screen.locate(22, 59);
  screen.colour(12);
  bool fails = false;
  auto message = [&](const char* text) {
    screen.locateColumn(59);
    screen.print(text);
  };
  if (!s.counters.youPlaced) {
    m.sound.beep();
    fails = true;
    message("No YOU (F5) !");
  }
  if (s.counters.destinationCells != s.counters.objectCells) {
    m.sound.beep();
    fails = true;
    message("There must be as");
    message("many F3's as F4's.");
  } else if (s.counters.objectCells == 0) {
    m.sound.beep();
    fails = true;
    message("There must be");
    message("one F3 and one F4");
    message("at least.");
  }
  screen.colour(15);
  if (fails) {
    message("Press any key.");
    waitForWholeKey(m);
    clearMessageRows(screen, 22, 26, 18);
  }
  return !fails;
}

void saveField(plat::Machine& m, EditorState& s) {
  plat::Display& screen = m.screen;
  if (!validateField(m, s)) return;
  // Counted anew, so that the number proposed for a new field follows the fields another editor
  // has added meanwhile.
  s.fieldCount = int(std::min<int64_t>(m.files.look(shared::fieldFileName).size / recordLength,
                                       shared::largestFieldCount));
  if (!s.fieldLoaded) s.fieldNumber = s.fieldCount + 1;
  printAt(screen, 22, 59, "Field:" + numberText(s.fieldNumber), false);
  printAt(screen, 23, 59, "Ok (y/n) ?", false);
  const char key = m.keys.waitForKey();
  if (!((key == 'y' || key == 'Y') && inRange(s.fieldNumber, 1, s.fieldCount + 1))) {
    for (;;) {
      printAt(screen, 22, 59, "Enter fieldnumber,", false);
      screen.locate(23, 59);
      s.fieldNumber = numberValue(enterNumber(m, "0 = don't save: ", 2, true));
      clearMessageRows(screen, 22, 23, 20);
      if (s.fieldNumber == 0) return;
      if (inRange(s.fieldNumber, 1, s.fieldCount + 1)) break;
      printAt(screen, 22, 59, "Number must be", false);
      printAt(screen, 23, 59, "between 1 and " + std::to_string(s.fieldCount + 1) + ".", false);
      waitForWholeKey(m);
      clearMessageRows(screen, 22, 23, 20);
    }
  }
  const std::string record = shared::joinRecord(s.editGrid);
  const bool adds = s.fieldNumber == s.fieldCount + 1;
  s.fieldCount = changeFieldFile(m.files, [&](std::string& records, int count) {
    // Fidelity: gridpad writes every change of the field file through a copy: counted again, a
    // new field goes after the fields there are now, also those another editor has
    // added meanwhile; so does a number beyond them (fields deleted meanwhile), never a gap.
    if (adds || s.fieldNumber > count) {
      records += record;
      s.fieldNumber = count + 1;
    } else {
      records.replace(size_t(s.fieldNumber - 1) * recordLength, recordLength, record);
    }
  });
  clearMessageRows(screen, 22, 23, 20);
}

void deleteField(plat::Machine& m, EditorState& s) {
  plat::Display& screen = m.screen;
  printAt(screen, 22, 59, "Enter fieldnumber", false);
  screen.locate(23, 59);
  const int n = numberValue(enterNumber(m, "to delete: ", 2, true));
  // Counted under the lock: a count from before another editor's changes would cut the file.
  bool removed = false;
  s.fieldCount = changeFieldFile(m.files, [&](std::string& records, int count) {
    removed = inRange(n, 1, count);
    if (removed) records.erase(size_t(n - 1) * recordLength, recordLength);
  });
  clearMessageRows(screen, 22, 23, 21);
  // Fidelity: after "Del a field" the loaded field keeps its own number: the fields behind the
  // deleted one move down one, and a loaded field that was deleted is a new one now, not yet
  // saved.
  if (removed && s.fieldLoaded && n <= s.fieldNumber) {
    if (n == s.fieldNumber) {
      s.fieldLoaded = false;
    } else {
      --s.fieldNumber;
    }
    showFieldLabel(screen, s);
  }
}

}  // namespace editor
