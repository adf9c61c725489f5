// The process-wide settings for one test: a fresh record with the defaults,
// put back as they were at the end.
#pragma once

#include "orvanels/config.h"

class ScopedConfig {
 public:
  ScopedConfig() : saved_(g_config) { g_config = &config_; }
  ~ScopedConfig() { g_config = saved_; }
  ScopedConfig(const ScopedConfig&) = delete;
  ScopedConfig& operator=(const ScopedConfig&) = delete;

  Config* operator->() { return &config_; }

 private:
  Config config_;
  Config* saved_;
};
