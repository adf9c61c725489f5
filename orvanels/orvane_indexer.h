// The compiler handle each indexer keeps. It holds no state: its
// construction only lines up with the other indexers' for an instant.
//
// Threads: any; made and destroyed by the indexer that owns it.
#pragma once

struct NorelIndex {
  // Takes and at once releases a process-wide lock of its own.
  NorelIndex();
  ~NorelIndex() = default;
};
