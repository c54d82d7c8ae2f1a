// SPDX-License-Identifier: GPL-3.0-or-later
#include "mml.h"

#include <cctype>
#include <cmath>
#include <optional>

#include "errors.h"

namespace plat {

namespace {

[[noreturn]] void illegal() {
  throw ServiceError("speaker tune", "illegal function call");
}

// Reads the music string one significant character at a time; blanks are skipped.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool atEnd() {
    skipBlanks();
    return pos_ >= text_.size();
  }
  // The next character in upper case, without taking it; 0 at the end.
  char peek() {
    skipBlanks();
    if (pos_ >= text_.size()) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_])));
  }
  char take() {
    char c = peek();
    if (c != 0) ++pos_;
    return c;
  }
  // A decimal number if one follows; values too large for any command come back as -1 so that
  // the range check refuses them.
  std::optional<int> number() {
    if (!std::isdigit(static_cast<unsigned char>(peek()))) return std::nullopt;
    long value = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) {
      value = value * 10 + (take() - '0');
      if (value > 100000) value = 100000;
    }
    return value >= 100000 ? -1 : static_cast<int>(value);
  }
  int numberIn(int low, int high) {
    std::optional<int> n = number();
    if (!n || *n < low || *n > high) illegal();
    return *n;
  }
  // Each dot makes the length 3/2 as long: 3/2, 9/4, 27/8, ... (Fidelity: the music macro
  // language follows the PC's BASIC manuals.)
  double dots() {
    double factor = 1.0;
    while (peek() == '.') {
      take();
      factor *= 1.5;
    }
    return factor;
  }

 private:
  void skipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  std::string_view text_;
  size_t pos_ = 0;
};

constexpr int semitoneOf[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G

double noteSeconds(const MmlState& state, int length) {
  return 240.0 / (state.tempo * length);
}

void addNote(std::vector<MmlTone>& tones, const MmlState& state, double frequency, double seconds) {
  double sounding = seconds * state.sounding;
  tones.push_back({frequency, sounding});
  if (sounding < seconds) tones.push_back({0.0, seconds - sounding});
}

}  // namespace

// Fidelity: octave numbering of the speaker tunes.
double noteFrequency(int octave, int semitone) {
  return 440.0 * std::pow(2.0, (octave - 2) + (semitone - 9) / 12.0);
}

std::vector<MmlTone> parseMml(std::string_view music, MmlState& state) {
  std::vector<MmlTone> tones;
  Reader in(music);
  while (!in.atEnd()) {
    char c = in.take();
    if (c >= 'A' && c <= 'G') {
      int semitone = semitoneOf[c - 'A'];
      // Fidelity: the music macro language follows the PC's BASIC manuals.
      // A sharp or flat must be a black key: there is none after B and E or before C and F.
      char accidental = in.peek();
      if (accidental == '#' || accidental == '+') {
        in.take();
        if (c == 'B' || c == 'E') illegal();
        ++semitone;
      } else if (accidental == '-') {
        in.take();
        if (c == 'C' || c == 'F') illegal();
        --semitone;
      }
      // A length of 0 is the current length.
      int length = state.length;
      if (std::optional<int> n = in.number()) {
        if (*n < 0 || *n > 64) illegal();
        if (*n > 0) length = *n;
      }
      // Notes 1 to 84: C of octave 0 to B of octave 6.
      const int note = 12 * state.octave + semitone + 1;
      if (note < 1 || note > 84) illegal();
      double seconds = noteSeconds(state, length) * in.dots();
      addNote(tones, state, noteFrequency(state.octave, semitone), seconds);
      continue;
    }
    switch (c) {
      case 'N': {
        int n = in.numberIn(0, 84);
        double seconds = noteSeconds(state, state.length) * in.dots();
        if (n == 0)
          tones.push_back({0.0, seconds});
        else
          addNote(tones, state, noteFrequency((n - 1) / 12, (n - 1) % 12), seconds);
        break;
      }
      case 'P': {
        // Fidelity: the music macro language follows the PC's BASIC manuals: P0 is no pause.
        int n = in.numberIn(0, 64);
        const double dots = in.dots();
        if (n > 0) tones.push_back({0.0, noteSeconds(state, n) * dots});
        break;
      }
      case 'O':
        state.octave = in.numberIn(0, 6);
        break;
      case '<':
        if (state.octave > 0) --state.octave;
        break;
      case '>':
        if (state.octave < 6) ++state.octave;
        break;
      case 'L':
        state.length = in.numberIn(1, 64);
        break;
      case 'T':
        state.tempo = in.numberIn(32, 255);
        break;
      case 'M':
        switch (in.take()) {
          case 'N':
            state.sounding = 7.0 / 8.0;
            break;
          case 'L':
            state.sounding = 1.0;
            break;
          case 'S':
            state.sounding = 3.0 / 4.0;
            break;
          case 'F':
            state.background = false;
            break;
          case 'B':
            state.background = true;
            break;
          default:
            illegal();
        }
        break;
      default:
        illegal();
    }
  }
  return tones;
}

}  // namespace plat
