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

// The same method, with the solution kept, so that the total for the same objects with one of
// them elsewhere (one row of costs changed) takes O(n^2) instead of O(n^3): the changed row is
// taken out of the kept solution and put back in by one augmenting path.
class ReusableAssignment {
 public:
  // Solves `cost` (n x n, as above) and keeps the solution. Returns the total cost.
  int solve(const std::vector<int>& cost, int n);
  // The total of the kept problem with row `row` replaced by `rowCost` (n values); the kept
  // solution stays as it is. `big` marks a pair that cannot be assigned: a total that needs one
  // is returned as -1.
  int withRow(int row, const int* rowCost, int big);

 private:
  int n_ = 0;
  std::vector<int> cost_, u_, v_, p_;
  std::vector<int> u2_, v2_, p2_, way_, minv_;
  std::vector<char> used_;
};

}  // namespace tools
