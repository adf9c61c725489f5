// Two process-wide services beside the sockets: the fixed error texts of
// the network protocol clients (mail, FTP and the others report failures by
// these codes), and the registry of listener ports.
#pragma once

#include "lib_base/locks.h"

// Codes 0 to 125: a fixed English text. Any other code: "Error code (<code>)
// is unexpected." (translated) in a buffer of the calling thread, valid until
// that thread's next call for an unknown code.
const char* GetSocketErrorString(int code);

// The listener ports: kinds 1 to 4, each with its own flag, kind 1 with a
// second one. Nothing in this program sets them: every port is -1.
class tSocketPorts {
 public:
  // The one registry, created on first use under spMutex.
  static tSocketPorts* instance();
  // Kinds 1 to 4: the port, its flag (A) and kind 1's second flag (B, false
  // for the others). Another kind: -1 with both flags false.
  int getPort(int kind, bool& flagA, bool& flagB) const;

  static tCriticalSection spMutex;

 private:
  tSocketPorts() = default;

  int ports[4] = {-1, -1, -1, -1};
  bool flags[5] = {};
};
