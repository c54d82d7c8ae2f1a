// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cheapest way to give each of n objects its own destination, by the Hungarian method
// (O(n^3)). The solver's lower bound and the level generator's scoring both use it.
#include <vector>

namespace tools {

class CheapestAssignment {
 public:
  // `cost` is n x n, row i for object i, column j for destination j. Returns for each
  // destination j the object it takes. The buffers are kept from call to call.
  const std::vector<int>& operator()(const std::vector<int>& cost, int n);

 private:
  std::vector<int> u_, v_, p_, way_, minv_, objectOf_;
  std::vector<char> used_;
};

}  // namespace tools
