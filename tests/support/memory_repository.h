// A repository in memory for tests: stored objects by name.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "vm/env/rpomanager.h"

using Bytes = std::vector<unsigned char>;

// Repositories in memory: objects by name, shared by every manager made.
class MemoryRepository : public tManagerRpo {
 public:
  static std::map<std::string, Bytes>& Objects() {
    static std::map<std::string, Bytes> objects;
    return objects;
  }
  static void Install() { glbManagerRpoFactory = [](const char*) -> tManagerRpo* { return new MemoryRepository(); }; }
  // The source that defines each function (names in upper case).
  static std::map<std::string, std::string>& FunctionSources() {
    static std::map<std::string, std::string> sources;
    return sources;
  }
  static void Remove() {
    glbManagerRpoFactory = nullptr;
    Objects().clear();
    FunctionSources().clear();
  }

  const char* FindFunctionSource(const char* name, int, eRpoType* kind) override {
    std::string key(name ? name : "");
    for (char& c : key) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    auto found = FunctionSources().find(key);
    if (found == FunctionSources().end()) return nullptr;
    if (kind) *kind = eRpoCustom;
    return found->second.c_str();
  }

  bool GetApoInfo(const char* name, long double* date, eBuildType* build, eBinaryType*, int*, int* second, int* size,
                  eRpoType* kind) override {
    auto found = Objects().find(name);
    if (found == Objects().end()) {
      *build = BUILD_NONE;
      return false;
    }
    *date = 45000.5L;
    *build = static_cast<eBuildType>(3);
    *second = 77;
    *size = static_cast<int>(found->second.size());
    *kind = eRpoCustom;
    return true;
  }
  bool ReadApo(const char* name, int size, void* bytes, eRpoType) override {
    auto found = Objects().find(name);
    if (found == Objects().end() || static_cast<size_t>(size) != found->second.size()) return false;
    memcpy(bytes, found->second.data(), found->second.size());
    return true;
  }
  eRpoType CurrentCompilingType() override { return eRpoDefault; }
  tAppMap* getMapbyType(eRpoType) override { return nullptr; }
};
