// Shared pieces of the program map tests: compilations described by hand,
// a build cycle into an RPO file, and the raw bytes of the map streams.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "apofile_fixture.h"
#include "compiler/repository/appmap.h"
#include "vm/server/initglbs.h"
#include "vm/values/instrvar.h"
#include "vm/values/varlist.h"

namespace maptest {

using Halvor::RPO::tCompilation;
using Halvor::RPO::tCompiledClass;
using Halvor::RPO::tCompiledFunction;
using Halvor::RPO::tCompiledProgram;
using Map = Halvor::RPO::tAppMap;

inline tCompiledFunction Fn(const char* name, const char* source, unsigned line = 1, bool longNames = false) {
  return {name, line, source, longNames, false, false};
}

// One program and the functions it defines.
inline tCompilation Unit(const char* source, std::vector<tCompiledFunction> functions,
                         std::vector<tCompiledClass> classes = {}, std::vector<const char*> calls = {}) {
  tCompilation c;
  c.functions = std::move(functions);
  c.classes = std::move(classes);
  tCompiledProgram p{source, std::move(calls), {}};
  c.programs.push_back(p);
  return c;
}

// The bytes of a little-endian stream, written by hand.
struct Bytes {
  std::string b;
  Bytes& I(int32_t v) {
    b.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  Bytes& T(const std::string& s) {
    b += s;
    b += '\0';
    return *this;
  }
};

// The texts of a listing: an array of the language, or a list of strings.
inline std::vector<std::string> Strings(const tInstrVar& array) {
  std::vector<std::string> out;
  rContent* content = array.Content();
  if (!content || content->type != 'A') return out;
  tVarList* list = content->data.arr;
  for (int i = 0; i < list->Count(); ++i) out.push_back((*list)[i]->Content()->data.str->Str());
  return out;
}
inline std::vector<std::string> Strings(const tStringArray& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]->Str());
  return out;
}

class MapTest : public apotest::ApoFileTest {
 protected:
  void SetUp() override {
    ApoFileTest::SetUp();
    savedLen = glbFuncNameLen;
    glbFuncNameLen = 255;
  }
  void TearDown() override { glbFuncNameLen = savedLen; }

  // A whole build: exclusive open, index, load, start, the replacements
  // (the refused ones' errors joined), save and end.
  static bool BuildInto(Map& map, const std::vector<tCompilation>& units, tString* errors = nullptr) {
    tString err;
    if (!map.OpenApo(1, 0, err, 0, 0) || !map.ReadIndex(err, 0)) return false;
    map.load(nullptr, 1, 1);
    if (!map.StartBuild(0)) return false;
    for (const tCompilation& unit : units) {
      tString e;
      if (!map.replacePrgs(unit, e) && errors) *errors += e;
    }
    tString saveErr;
    const bool saved = map.save(nullptr, saveErr);
    return map.EndBuild() && saved;
  }

  // Opens a map for use, as a fresh environment does.
  static bool OpenForUse(Map& map, bool withCalls = true) {
    tString err;
    return map.OpenApo(0, 0, err, 0, 0) && map.ReadIndex(err, 0) && map.load(nullptr, 1, withCalls);
  }

  // Stores raw streams as objects of a file.
  bool StoreRaw(const std::string& path, const std::vector<std::pair<std::string, std::string>>& streams) {
    return Build(path, streams, false);
  }

  int savedLen = 10;
};

}  // namespace maptest
