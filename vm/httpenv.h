// The web request an application serves, as the variable references of the
// HTTP aliases see it.
#pragma once

#include "vm/localenv.h"

// Placeholder: the web environment replaces this class: six variable frames (GET, POST, COOKIES, HEADIN, HEADOUT, SESSION) and whether the session is loaded.
class tHttpEnv {
 public:
  static constexpr int kLists = 6;
  static constexpr int kSession = 5;

  tHttpEnv();
  tHttpEnv(const tHttpEnv&) = delete;
  tHttpEnv& operator=(const tHttpEnv&) = delete;

  // The frame of a list kind (0 to 5), or null.
  tLocalEnv* Frame(int kind) { return kind >= 0 && kind < kLists ? &frames[kind] : nullptr; }
  // Binds the six frames to the application.
  void SetPBEnv(tPublicEnv* app);
  // Loads the stored session variables; none are stored here.
  void LoadSession() { sessionLoaded = 1; }

  tLocalEnv frames[kLists];
  unsigned char sessionLoaded = 0;
};
