// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Music Macro Language of the PC's PLAY statement.
#include <string_view>
#include <vector>

namespace plat {

// What PLAY remembers from one string to the next.
struct MmlState {
  int octave = 4;               // 0..6
  int length = 4;               // 1..64
  int tempo = 120;              // quarter notes per minute, 32..255
  double sounding = 7.0 / 8.0;  // MN 7/8, ML 1, MS 3/4
  bool background = false;      // MB / MF
};

struct MmlTone {
  double frequency;  // 0 for a rest
  double seconds;
  bool operator==(const MmlTone&) const = default;
};

// Frequency of note `semitone` (0 = C .. 11 = B) in `octave`, with O2 A = 440 Hz.
double noteFrequency(int octave, int semitone);

// Turns a music string into tones and rests (articulation rests included), updating `state`.
// Letters may be in either case; blanks are ignored. Throws ServiceError("speaker tune", ...) on
// a malformed string.
std::vector<MmlTone> parseMml(std::string_view music, MmlState& state);

}  // namespace plat
