// The repository set of a local build session: one program map of the
// default kind that never opens a file, so compiling, failing and removing
// programs change memory only.
#pragma once

#include "compiler/repository/appmap.h"
#include "vm/env/rpomanager.h"

class tMemoryRpoSet : public ::tManagerRpo {
 public:
  explicit tMemoryRpoSet(const char* envName) : map(envName, "", eRpoDefault) {}

  // Nothing is stored: every lookup misses.
  bool GetApoInfo(const char*, long double*, eBuildType* build, eBinaryType*, int*, int*, int*, eRpoType*) override {
    if (build) *build = BUILD_NONE;
    return false;
  }
  bool ReadApo(const char*, int, void*, eRpoType) override { return false; }
  eRpoType CurrentCompilingType() override { return eRpoDefault; }
  ::tAppMap* getMapbyType(eRpoType) override { return &map; }

  Halvor::RPO::tAppMap map;
};
