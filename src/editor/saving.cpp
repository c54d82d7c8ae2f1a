// SPDX-License-Identifier: GPL-3.0-or-later
// Checking, saving and deleting fields, and the small number entry they ask with.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "screens.h"
#include "shared/field.h"

namespace editor {

namespace {

constexpr char fullBlock = char(219);
const std::string temporaryFileName = "effe.fld";

void clearMessageRows(plat::Display& screen, int first, int last, int width) {
  for (int row = first; row <= last; ++row)
    printAt(screen, row, 59, std::string(size_t(width), ' '));
}

bool inRange(int n, int low, int high) {
  return n >= low && n <= high;
}

// Writes `record` over record `number` of the field file, in place.
void writeFieldRecord(plat::Files& files, int number, const std::string& record) {
  const plat::Channel field =
      files.channelForRecords(shared::fieldFileName, 1, shared::fieldRecordLength);
  files.writeRecord(1, number, record);
}

// Copies every record but `skip` into a fresh temporary file, and `added` after them unless it
// is empty, and puts it in place of the field file in one step, so that the field file is never
// missing nor half written (a disk that fills up during the copy leaves the field file as it
// was).
void rewriteFieldFile(plat::Files& files, int fieldCount, int skip, const std::string& added = "") {
  try {
    {
      const plat::Channel field =
          files.channelForRecords(shared::fieldFileName, 1, shared::fieldRecordLength);
      files.channelForWriting(temporaryFileName, 2).close();  // an old file of that name is emptied
      const plat::Channel copy =
          files.channelForRecords(temporaryFileName, 2, shared::fieldRecordLength);
      int written = 0;
      for (int i = 1; i <= fieldCount; ++i) {
        const std::string record = files.readRecord(1, i);
        if (i != skip) files.writeRecord(2, ++written, record);
      }
      if (!added.empty()) files.writeRecord(2, ++written, added);
    }
    files.replace(temporaryFileName, shared::fieldFileName);
  } catch (const plat::ServiceError&) {
    try {
      files.remove(temporaryFileName);  // the field file stays as it was
    } catch (const plat::ServiceError&) {
    }
    throw;
  }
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
  if (!s.fieldLoaded) s.fieldNumber = s.fieldCount + 1;
  printAt(screen, 22, 59, "Field:" + numberText(s.fieldNumber));
  printAt(screen, 23, 59, "Ok (y/n) ?");
  const char key = m.keys.waitForKey();
  if (!((key == 'y' || key == 'Y') && inRange(s.fieldNumber, 1, s.fieldCount + 1))) {
    for (;;) {
      printAt(screen, 22, 59, "Enter fieldnumber,");
      screen.locate(23, 59);
      s.fieldNumber = numberValue(enterNumber(m, "0 = don't save: ", 2, true));
      clearMessageRows(screen, 22, 23, 20);
      if (s.fieldNumber == 0) return;
      if (inRange(s.fieldNumber, 1, s.fieldCount + 1)) break;
      printAt(screen, 22, 59, "Number must be");
      printAt(screen, 23, 59, "between 1 and " + std::to_string(s.fieldCount + 1) + ".");
      waitForWholeKey(m);
      clearMessageRows(screen, 22, 23, 20);
    }
  }
  const std::string record = shared::joinRecord(s.editGrid);
  if (s.fieldNumber == s.fieldCount + 1) {
    // A new field goes after the others through a copy: a disk that fills up in the middle of
    // the record would otherwise leave a piece of it at the end of the file.
    rewriteFieldFile(m.files, s.fieldCount, 0, record);
    s.fieldCount = s.fieldNumber;
  } else {
    writeFieldRecord(m.files, s.fieldNumber, record);
  }
  clearMessageRows(screen, 22, 23, 20);
}

void deleteField(plat::Machine& m, EditorState& s) {
  plat::Display& screen = m.screen;
  printAt(screen, 22, 59, "Enter fieldnumber");
  screen.locate(23, 59);
  const int n = numberValue(enterNumber(m, "to delete: ", 2, true));
  const bool removes = inRange(n, 1, s.fieldCount);
  if (removes) s.fieldNumber = n;
  rewriteFieldFile(m.files, s.fieldCount, n);
  clearMessageRows(screen, 22, 23, 21);
  if (removes) --s.fieldCount;
}

}  // namespace editor
