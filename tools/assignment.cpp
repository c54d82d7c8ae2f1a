// SPDX-License-Identifier: GPL-3.0-or-later
#include "assignment.h"

#include <cstddef>

namespace tools {

const std::vector<int>& CheapestAssignment::operator()(const std::vector<int>& cost, int n) {
  constexpr int infinite = 1 << 29;
  u_.assign(size_t(n) + 1, 0);
  v_.assign(size_t(n) + 1, 0);
  p_.assign(size_t(n) + 1, 0);
  way_.assign(size_t(n) + 1, 0);
  for (int i = 1; i <= n; ++i) {
    p_[0] = i;
    int j0 = 0;
    minv_.assign(size_t(n) + 1, infinite);
    used_.assign(size_t(n) + 1, 0);
    do {
      used_[size_t(j0)] = 1;
      const int i0 = p_[size_t(j0)];
      int delta = infinite, j1 = 0;
      for (int j = 1; j <= n; ++j) {
        if (used_[size_t(j)]) continue;
        const int cur = cost[size_t(i0 - 1) * n + (j - 1)] - u_[size_t(i0)] - v_[size_t(j)];
        if (cur < minv_[size_t(j)]) {
          minv_[size_t(j)] = cur;
          way_[size_t(j)] = j0;
        }
        if (minv_[size_t(j)] < delta) {
          delta = minv_[size_t(j)];
          j1 = j;
        }
      }
      for (int j = 0; j <= n; ++j) {
        if (used_[size_t(j)]) {
          u_[size_t(p_[size_t(j)])] += delta;
          v_[size_t(j)] -= delta;
        } else {
          minv_[size_t(j)] -= delta;
        }
      }
      j0 = j1;
    } while (p_[size_t(j0)] != 0);
    do {
      const int j1 = way_[size_t(j0)];
      p_[size_t(j0)] = p_[size_t(j1)];
      j0 = j1;
    } while (j0 != 0);
  }
  objectOf_.resize(size_t(n));
  for (int j = 1; j <= n; ++j) objectOf_[size_t(j - 1)] = p_[size_t(j)] - 1;
  return objectOf_;
}

}  // namespace tools
