// The web request an application serves: six variable frames for the
// HTTPGET->, HTTPPOST->, HTTPCOOKIES->, HTTPHEADIN->, HTTPHEADOUT-> and
// HTTPSESSION-> names, and the web session kept between requests in the
// process-wide session store under its id.
#pragma once

#include "lib_base/stringz.h"
#include "vm/env/localenv.h"

class tHttpEnv {
 public:
  static constexpr int kLists = 6;
  static constexpr int kSession = 5;

  tHttpEnv();
  // A session loaded and neither written back nor freed does not survive.
  virtual ~tHttpEnv();
  tHttpEnv(const tHttpEnv&) = delete;
  tHttpEnv& operator=(const tHttpEnv&) = delete;

  // The frame of a list kind (0 to 5), or null.
  tLocalEnv* Frame(int kind) { return kind >= 0 && kind < kLists ? &frames[kind] : nullptr; }
  // Binds the six frames to the application.
  void SetPBEnv(tPublicEnv* app);
  // The session frame becomes the stored variables of the session id; a new
  // session's SESSIONID is its id. Answers 1.
  int LoadSession();
  // A loaded session is saved when its SESSIONID holds a text and removed
  // from the store otherwise; the frame is emptied either way. Answers 1.
  int WriteSession();
  // Removes the session from the store. Answers 1.
  int FreeSession();

  unsigned char sessionLoaded = 0;
  tString sessionId;
  tLocalEnv frames[kLists];

 private:
  // SESSIONID of the session frame, made when missing.
  tInstrVar* SessionIdVar();
  void EmptySessionFrame();
};
