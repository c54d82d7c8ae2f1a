// SPDX-License-Identifier: GPL-3.0-or-later
#include "state_table.h"

#include <algorithm>

namespace tools {

namespace {
constexpr uint64_t tagBits = 0xffffffff00000000ull;
}

StateTable::StateTable(const Board& board, int objects)
    : board_(board), n_(objects), slots_(size_t(1) << 16, 0) {}

uint64_t StateTable::hashOf(const uint16_t* objects, int key) const {
  uint64_t h = board_.playerKey[size_t(key)];
  for (int i = 0; i < n_; ++i) h += board_.boxKey[objects[i]];
  return h * 0x9E3779B97F4A7C15ull;
}

int StateTable::find(const uint16_t* objects, int key) const {
  const uint64_t hash = hashOf(objects, key);
  const uint64_t tag = hash & tagBits;
  const size_t mask = slots_.size() - 1;
  for (size_t s = hash & mask; slots_[s]; s = (s + 1) & mask) {
    if ((slots_[s] & tagBits) != tag) continue;
    const int index = int(slots_[s] & 0xffffffffu) - 1;
    if (keys_[size_t(index)] == key && std::equal(objects, objects + n_, this->objects(index)))
      return index;
  }
  return -1;
}

int StateTable::findForAdd(const uint16_t* objects, int key) {
  if ((keys_.size() + 1) * 2 > slots_.size()) grow();
  const uint64_t hash = hashOf(objects, key);
  const uint64_t tag = hash & tagBits;
  const size_t mask = slots_.size() - 1;
  size_t s = hash & mask;
  for (; slots_[s]; s = (s + 1) & mask) {
    if ((slots_[s] & tagBits) != tag) continue;
    const int index = int(slots_[s] & 0xffffffffu) - 1;
    if (keys_[size_t(index)] == key && std::equal(objects, objects + n_, this->objects(index)))
      return index;
  }
  freeSlot_ = s;
  freeTag_ = tag;
  return -1;
}

int StateTable::add(const uint16_t* objects, int key) {
  const int index = size();
  slots_[freeSlot_] = freeTag_ | uint64_t(index + 1);
  cells_.insert(cells_.end(), objects, objects + n_);
  keys_.push_back(uint16_t(key));
  return index;
}

void StateTable::grow() {
  std::vector<uint64_t> slots(slots_.size() * 2, 0);
  const size_t mask = slots.size() - 1;
  for (int index = 0; index < size(); ++index) {
    const uint64_t hash = hashOf(objects(index), key(index));
    size_t s = hash & mask;
    while (slots[s]) s = (s + 1) & mask;
    slots[s] = (hash & tagBits) | uint64_t(index + 1);
  }
  slots_.swap(slots);
}

}  // namespace tools
