// SPDX-License-Identifier: GPL-3.0-or-later
#include "assignment.h"

#include <algorithm>
#include <cstddef>

namespace tools {

namespace {

constexpr int infinite = 1 << 29;

// One step of the Hungarian method: row i (1-based) joins the assignment by the cheapest
// augmenting path, the potentials u (rows) and v (columns) kept feasible. p[j] is the row of
// column j (0: none). cost(i, j) is 1-based.
template <class Cost>
void augment(int i, int n, const Cost& cost, std::vector<int>& u, std::vector<int>& v,
             std::vector<int>& p, std::vector<int>& way, std::vector<int>& minv,
             std::vector<char>& used) {
  p[0] = i;
  int j0 = 0;
  std::fill(minv.begin(), minv.end(), infinite);
  std::fill(used.begin(), used.end(), 0);
  do {
    used[size_t(j0)] = 1;
    const int i0 = p[size_t(j0)];
    int delta = infinite, j1 = 0;
    for (int j = 1; j <= n; ++j) {
      if (used[size_t(j)]) continue;
      const int cur = cost(i0, j) - u[size_t(i0)] - v[size_t(j)];
      if (cur < minv[size_t(j)]) {
        minv[size_t(j)] = cur;
        way[size_t(j)] = j0;
      }
      if (minv[size_t(j)] < delta) {
        delta = minv[size_t(j)];
        j1 = j;
      }
    }
    for (int j = 0; j <= n; ++j) {
      if (used[size_t(j)]) {
        u[size_t(p[size_t(j)])] += delta;
        v[size_t(j)] -= delta;
      } else {
        minv[size_t(j)] -= delta;
      }
    }
    j0 = j1;
  } while (p[size_t(j0)] != 0);
  do {
    const int j1 = way[size_t(j0)];
    p[size_t(j0)] = p[size_t(j1)];
    j0 = j1;
  } while (j0 != 0);
}

// The whole method: every row joins in turn, from fresh potentials.
template <class Cost>
void assignAll(int n, const Cost& cost, std::vector<int>& u, std::vector<int>& v,
               std::vector<int>& p, std::vector<int>& way, std::vector<int>& minv,
               std::vector<char>& used) {
  u.assign(size_t(n) + 1, 0);
  v.assign(size_t(n) + 1, 0);
  p.assign(size_t(n) + 1, 0);
  way.assign(size_t(n) + 1, 0);
  minv.assign(size_t(n) + 1, infinite);
  used.assign(size_t(n) + 1, 0);
  for (int i = 1; i <= n; ++i) augment(i, n, cost, u, v, p, way, minv, used);
}

}  // namespace

const std::vector<int>& CheapestAssignment::operator()(const std::vector<int>& cost, int n) {
  const auto at = [&](int i, int j) { return cost[size_t(i - 1) * n + (j - 1)]; };
  assignAll(n, at, u_, v_, p_, way_, minv_, used_);
  objectOf_.resize(size_t(n));
  for (int j = 1; j <= n; ++j) objectOf_[size_t(j - 1)] = p_[size_t(j)] - 1;
  return objectOf_;
}

int ReusableAssignment::solve(const std::vector<int>& cost, int n) {
  n_ = n;
  cost_ = cost;
  const auto at = [&](int i, int j) { return cost_[size_t(i - 1) * n + (j - 1)]; };
  assignAll(n, at, u_, v_, p_, way_, minv_, used_);
  int total = 0;
  for (int j = 1; j <= n; ++j) total += at(p_[size_t(j)], j);
  return total;
}

int ReusableAssignment::withRow(int row, const int* rowCost, int big) {
  const int n = n_;
  u2_ = u_;
  v2_ = v_;
  p2_ = p_;
  const auto at = [&](int i, int j) {
    return i == row + 1 ? rowCost[j - 1] : cost_[size_t(i - 1) * n + (j - 1)];
  };
  // Take the row out (its column becomes free) and let it join again with its new costs: the
  // other rows stay matched on tight pairs, so one augmenting path restores the optimum.
  for (int j = 1; j <= n; ++j) {
    if (p2_[size_t(j)] == row + 1) p2_[size_t(j)] = 0;
  }
  u2_[size_t(row) + 1] = 0;
  augment(row + 1, n, at, u2_, v2_, p2_, way_, minv_, used_);
  int total = 0;
  for (int j = 1; j <= n; ++j) {
    const int c = at(p2_[size_t(j)], j);
    if (c >= big) return -1;
    total += c;
  }
  return total;
}

}  // namespace tools
