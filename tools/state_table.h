// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The positions a search has stored: each the sorted cells of its objects and a key cell (the
// You's own cell, or the smallest cell of the region the You can reach), numbered from 0 in the
// order they were added and found again through an open-addressing hash table. A slot holds the
// upper half of the position's hash and its number, so most probes end without comparing cells.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "board.h"

namespace tools {

class StateTable {
 public:
  StateTable(const Board& board, int objects);

  int size() const { return int(keys_.size()); }
  const uint16_t* objects(int index) const { return &cells_[size_t(index) * size_t(n_)]; }
  int key(int index) const { return keys_[size_t(index)]; }
  // Bytes a position takes here: its cells, its key and its share of the slots.
  size_t bytesPerState() const { return 2 * size_t(n_) + 2 + 2 * sizeof(uint64_t); }

  // The number of the position, or -1.
  int find(const uint16_t* objects, int key) const;
  // The same; for a position not stored, the slot where add() stores it is kept.
  int findForAdd(const uint16_t* objects, int key);
  // Stores the position that findForAdd() just found missing and returns its number.
  int add(const uint16_t* objects, int key);

 private:
  uint64_t hashOf(const uint16_t* objects, int key) const;
  void grow();

  const Board& board_;
  int n_;
  std::vector<uint64_t> slots_;
  std::vector<uint16_t> cells_, keys_;
  size_t freeSlot_ = 0;
  uint64_t freeTag_ = 0;
};

}  // namespace tools
