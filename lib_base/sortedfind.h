// Bisection over items kept in ascending order, for the engine's sorted
// arrays and tables (each keeps its own order: bytes, folded case, codes).
#pragma once

// `order(i)` is below, equal to or above 0 as item i stands before, at or
// after the key. Returns whether the key was found; `at` is then its place,
// otherwise the place where the key would be inserted to keep the order.
template <class Order>
bool SortedFind(int count, Order order, int& at) {
  int low = 0;
  int high = count - 1;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    const int c = order(mid);
    if (c == 0) {
      at = mid;
      return true;
    }
    if (c < 0)
      low = mid + 1;
    else
      high = mid - 1;
  }
  at = low;
  return false;
}
