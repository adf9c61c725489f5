#include "orvanels/orvane_indexer.h"

#include <mutex>

NorelIndex::NorelIndex() {
  static std::mutex constructing;
  std::lock_guard<std::mutex> lock(constructing);
}
