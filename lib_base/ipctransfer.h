// The payload of an inter-thread call and the holder that shares it. The
// rendezvous (ipclist.h) moves payloads between threads only through
// holders; the language's IPC records derive from tIPCTransfer and add what
// they carry.
#pragma once

#include "lib_base/locks.h"

// A reference-counted payload. Its own lock guards the count; the holder
// that drops the last reference deletes it through the virtual destructor.
class tIPCTransfer : public tCriticalSection {
 public:
  tIPCTransfer() = default;
  ~tIPCTransfer() override = default;

  // References held by containers (read under the payload's lock).
  int RefCount();

 private:
  friend class tIPCContainer;
  int refCount = 0;
};

// Holds one reference to a payload, or nothing. The holder itself carries
// no lock: its owner serialises access to it.
class tIPCContainer {
 public:
  tIPCContainer() = default;
  ~tIPCContainer();
  tIPCContainer(const tIPCContainer&) = delete;
  tIPCContainer& operator=(const tIPCContainer&) = delete;

  // Takes a reference to payload (null empties the holder), then gives back
  // the one held before, so assigning the payload already held keeps it.
  tIPCContainer& operator=(tIPCTransfer* payload);
  tIPCTransfer* Get() const { return payload; }

 private:
  tIPCTransfer* payload = nullptr;
};
