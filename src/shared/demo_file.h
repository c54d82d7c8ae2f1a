// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The demo file field.dmo: for each recorded field its marker (the field number as two digits),
// then one scan character per step. Read the same way by the game's demo and the data tool.
#include <cstdint>
#include <functional>
#include <string>

namespace shared {

inline const std::string demoFileName = "field.dmo";
// The largest demo file read: the recordings of 20 short solutions take a few kilobytes, and a
// file far beyond that (one of zeros, say) would only hold up the start of the demo.
// Fidelity: each reader refuses a file far larger than its format holds.
inline constexpr int64_t largestDemoFile = 1 << 20;
// Fields 1 to demoFieldCount have a recording; the demo plays one of them, chosen at random.
constexpr int demoFieldCount = 20;

// The marker of a field: its number as two digits ("07", "12").
std::string demoMarker(int fieldNumber);

// The demo's marker search, over a source of characters: one character at a time, and a "0",
// "1" or "2" takes the next character along (when there is one). Stops just after the marker of
// `fieldNumber`, or at the end of the source; returns whether it found the marker.
bool seekDemoMarker(int fieldNumber, const std::function<bool()>& atEnd,
                    const std::function<char()>& next);

// What the demo plays for a field of a whole demo file: the characters after its marker.
// `found` is false when the search ran to the end.
std::string demoStepsOf(const std::string& demoFile, int fieldNumber, bool& found);

}  // namespace shared
