// The session security of the server protocol client, as far as program
// entry starts it.
#pragma once

// Stand-in until the server protocol client brings the security manager
// (key store, key pair, session cipher).
class SecurityManager {
 public:
  static SecurityManager* instance_;
  // Replaces the process-wide instance.
  static void Init();
  // The logged self-test of the session cipher; nothing to test yet.
  static void checkRsaInit();
};
