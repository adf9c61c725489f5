// The c-tree engine stand-in as the tests reach it: loaded with dlopen from
// the build's folder and resolved by name, as the engine loader does. One copy
// per library path lives for the whole test binary.
#pragma once

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/ctree/ctreeapi.h"
#include "standins/ctree/ctsi_control.h"

namespace ctreetest {

inline std::string LibDir() { return NOREL_CTREE_LIB_DIR; }
inline std::string VariantDir(const std::string& variant) { return LibDir() + "/ctree-variants/" + variant; }

struct CtreeLib {
  void* handle = nullptr;
#define CTREETEST_FIELD(ret, name, params) ct_##name##_t name = nullptr;
  CTREE_ENTRY_TYPES(CTREETEST_FIELD)
#undef CTREETEST_FIELD
  ctsi_Force_t Force = nullptr;
  ctsi_SetUserText_t SetUserText = nullptr;
  ctsi_Calls_t Calls = nullptr;
  ctsi_LastArgs_t LastArgs = nullptr;
  ctsi_Reset_t Reset = nullptr;

  bool Has(const char* name) const { return handle && dlsym(handle, name) != nullptr; }
  std::string LastArgsOf(const char* entry) const {
    char buf[512] = {};
    LastArgs(entry, buf, sizeof buf);
    return buf;
  }
};

// Loads (once per path) and resolves every name; missing names stay null.
inline CtreeLib& Library(const std::string& path) {
  // Kept to the end of the process, like the libraries themselves.
  static auto& loaded = *new std::vector<std::pair<std::string, CtreeLib*>>();
  for (auto& [p, lib] : loaded)
    if (p == path) return *lib;
  auto* lib = new CtreeLib();
  lib->handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (lib->handle) {
#define CTREETEST_RESOLVE(ret, name, params) lib->name = reinterpret_cast<ct_##name##_t>(dlsym(lib->handle, #name));
    CTREE_ENTRY_TYPES(CTREETEST_RESOLVE)
#undef CTREETEST_RESOLVE
    lib->Force = reinterpret_cast<ctsi_Force_t>(dlsym(lib->handle, "ctsiForce"));
    lib->SetUserText = reinterpret_cast<ctsi_SetUserText_t>(dlsym(lib->handle, "ctsiSetUserText"));
    lib->Calls = reinterpret_cast<ctsi_Calls_t>(dlsym(lib->handle, "ctsiCalls"));
    lib->LastArgs = reinterpret_cast<ctsi_LastArgs_t>(dlsym(lib->handle, "ctsiLastArgs"));
    lib->Reset = reinterpret_cast<ctsi_Reset_t>(dlsym(lib->handle, "ctsiReset"));
  }
  loaded.emplace_back(path, lib);
  return *lib;
}

// The local flavour, which most tests use.
inline CtreeLib& Std() { return Library(LibDir() + "/libctreestd.so"); }

}  // namespace ctreetest
