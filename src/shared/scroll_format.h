#pragma once
// The scrambling constants of the scroll text files, shared by the game's player and the tool
// that writes the files: the stored code s at position i (from 1) stands for the character
// s + scrollK1 - floor(scrollK2 * sin i), sin in single precision.
namespace shared {

constexpr int scrollK1 = -77;
constexpr int scrollK2 = 23;

}  // namespace shared
