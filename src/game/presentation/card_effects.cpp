// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/card_effects.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace game {

namespace {

constexpr uint16_t indexPort = 0x220, dataPort = 0x221, statusPort = 0x388;

// Fidelity: the effects' counting loops run at a fixed pace: 250,000 steps take one second.
constexpr double loopStepsPerSecond = 250000.0;

void waitOnPort(plat::Machine& m, int reads) {
  for (int i = 0; i < reads; ++i) m.ports.in(indexPort);
}

void writeRegister(plat::Machine& m, uint8_t index, uint8_t value) {
  m.ports.out(indexPort, index);
  waitOnPort(m, 84);
  m.ports.out(dataPort, value);
  waitOnPort(m, 12);
}

// The one instrument of the effects, on the two operators of channel 0.
constexpr uint8_t instrument[][2] = {
    {0x20, 0x01},  // modulator: multiple 1, no tremolo, vibrato or sustain
    {0x40, 0x10},  // modulator: output level 16 (12 dB down)
    {0x60, 0xF0},  // modulator: attack 15, decay 0
    {0x80, 0x77},  // modulator: sustain level 7, release 7
    {0x23, 0x01},  // carrier: multiple 1
    {0x43, 0x00},  // carrier: full level
    {0x63, 0xF0},  // carrier: attack 15, decay 0
    {0x83, 0x77},  // carrier: sustain level 7, release 7
};

// A note: register 0xB0 (key on, block, high bits of the frequency number), then 0xA0.
struct Note {
  uint8_t b, a;
};

constexpr Note c260{0x31, 0x57}, e328{0x31, 0xB0}, g390{0x32, 0x02}, c520{0x32, 0xAE};
constexpr Note stepNotes[] = {{0x30, 0x30}};
constexpr Note placedNotes[] = {c260, e328, g390, c520, c520};
constexpr Note solvedNotes[] = {c260, e328, g390, c520, c520, g390, c520, c520, c520};
constexpr Note cheatNotes[] = {c260, c520, c520, c520};
constexpr Note refusalNotes[] = {{0x31, 0xAE}};

struct Effect {
  std::span<const Note> notes;
  float length;  // of each note, in units of 250,000 loop steps
};

std::vector<Note> fallingNotes() {
  std::vector<Note> notes;
  for (int a = 200; a >= 4; a -= 4) notes.push_back({0x31, uint8_t(a)});
  return notes;
}

Effect effectNotes(CardEffect effect) {
  static const std::vector<Note> falling = fallingNotes();
  switch (effect) {
    case CardEffect::step:
      return {stepNotes, 0.0f};
    case CardEffect::placed:
      return {placedNotes, 0.05f};
    case CardEffect::solved:
      return {solvedNotes, 0.1f};
    case CardEffect::leavingPlay:
      return {falling, 0.01f};
    case CardEffect::cheatAccepted:
      return {cheatNotes, 0.2f};
    case CardEffect::refusal:
      return {refusalNotes, 0.2f};
  }
  return {{}, 0.0f};  // no such effect: only the key-off
}

}  // namespace

bool detectSoundCard(plat::Machine& m) {
  writeRegister(m, 0x04, 0x60);  // mask both timers
  writeRegister(m, 0x04, 0x80);  // and reset their flags
  const uint8_t before = m.ports.in(statusPort);
  writeRegister(m, 0x02, 0xFF);  // timer 1 one step from overflow
  writeRegister(m, 0x04, 0x21);  // start timer 1
  waitOnPort(m, 84);
  const uint8_t after = m.ports.in(statusPort);
  writeRegister(m, 0x04, 0x60);
  writeRegister(m, 0x04, 0x80);
  if ((before & 0xE0) != 0 || (after & 0xE0) != 0xC0) return false;

  for (int index = 0x00; index <= 0xFF; ++index) writeRegister(m, uint8_t(index), 0);
  for (const auto& [index, value] : instrument) writeRegister(m, index, value);
  return true;
}

void cardEffect(plat::Machine& m, KretState&, CardEffect effect) {
  const Effect e = effectNotes(effect);
  // The loop counts from 1 while the count is not above length x 250,000, a single-precision
  // product. Each note's end is reckoned from the effect's start, so that late wake-ups do not
  // add up.
  const float limit = e.length * 250000.0f;
  const double noteSeconds = limit >= 1.0f ? std::floor(limit) / loopStepsPerSecond : 0.0;
  const double start = m.clock.elapsed();
  int played = 0;
  for (const Note& note : e.notes) {
    writeRegister(m, 0xB0, note.b);
    writeRegister(m, 0xA0, note.a);
    ++played;
    if (noteSeconds > 0) m.clock.waitUntilElapsed(start + played * noteSeconds);
  }
  // Fidelity: the effects end as the chip makes them end.
  writeRegister(m, 0xA0, 0x00);  // key off: the sound fades by the release rate
  writeRegister(m, 0xB0, 0x10);
}

}  // namespace game
