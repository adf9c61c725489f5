// Records an environment's execution replay into its own record file for the
// length of a test, and reads the lines back.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "vm/env/publicenv.h"

class ReplayRecording {
 public:
  explicit ReplayRecording(tPublicEnv& app_) : app(app_) { app.DEZMOReplayStart(nullptr, nullptr, nullptr, nullptr); }
  ~ReplayRecording() {
    if (app.replayFile) fclose(app.replayFile);
    app.replayFile = nullptr;
    app.setDEZMOReplayProfiler(0);
    app.replayPending = tString();
    std::remove(app.DEZMOReplayFileName().Str());
  }
  ReplayRecording(const ReplayRecording&) = delete;
  ReplayRecording& operator=(const ReplayRecording&) = delete;

  // Everything written to the record file so far.
  std::string Lines() const {
    std::ifstream in(app.DEZMOReplayFileName().Str(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Starts the record file over.
  void Clear() {
    if (app.replayFile) app.replayFile = freopen(app.DEZMOReplayFileName().Str(), "wb", app.replayFile);
  }

 private:
  tPublicEnv& app;
};
