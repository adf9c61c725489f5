// A repository that knows only where the named functions live: the error
// flow asks it whether a handler exists before calling one by name.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vm/env/rpomanager.h"

class KnownFunctions : public tManagerRpo {
 public:
  KnownFunctions(std::vector<std::string> names_, const char* source_) : names(std::move(names_)), source(source_) {}
  bool GetApoInfo(const char*, long double*, eBuildType*, eBinaryType*, int*, int*, int*, eRpoType*) override {
    return false;
  }
  bool ReadApo(const char*, int, void*, eRpoType) override { return false; }
  eRpoType CurrentCompilingType() override { return eRpoNone; }
  tAppMap* getMapbyType(eRpoType) override { return nullptr; }
  const char* FindFunctionSource(const char* name, int, eRpoType*) override {
    for (const std::string& n : names)
      if (n == name) return source;
    return nullptr;
  }
  std::vector<std::string> names;
  const char* source;
};
