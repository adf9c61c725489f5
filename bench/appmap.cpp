// The program map: saving the map streams of a map of N functions into its
// RPO file (build end included) and loading them into a fresh map.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/repository/appmap.h"
#include "lib_base/symtab.h"
#include "vm/server/initglbs.h"

namespace {

using Map = Halvor::RPO::tAppMap;

std::string Path() {
  static const std::string folder = [] {
    const auto path = std::filesystem::temp_directory_path() / ("norel_bench_map_" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return folder + "/map.rpo";
}

// N functions in sources of 100 functions each, with calls and classes.
void Fill(Map& map, int functions) {
  std::vector<std::string> names, sources;
  for (int f = 0; f < functions; ++f) names.push_back("FUNCTION_" + std::to_string(f));
  for (int s = 0; s * 100 < functions; ++s) sources.push_back("SOURCE" + std::to_string(s) + ".PRG");
  for (int s = 0; s * 100 < functions; ++s) {
    const char* source = sources[static_cast<size_t>(s)].c_str();
    Halvor::RPO::tCompilation unit;
    Halvor::RPO::tCompiledProgram program{source, {}, {}};
    for (int f = s * 100; f < functions && f < (s + 1) * 100; ++f) {
      unit.functions.push_back({names[static_cast<size_t>(f)].c_str(), static_cast<unsigned>(f % 5000), source, true,
                                false, false});
      program.calls.push_back(names[static_cast<size_t>((f * 7) % functions)].c_str());
    }
    unit.programs.push_back(program);
    tString errors;
    map.replacePrgs(unit, errors);
  }
}

bool Save(Map& map) {
  tString err;
  if (!map.OpenApo(1, 0, err, 0, 0) || !map.ReadIndex(err, 0) || !map.StartBuild(0)) return false;
  return map.save(nullptr, err) && map.EndBuild();
}

void BM_SaveMap(benchmark::State& state) {
  if (!symTab) symTab = new tSymTab();
  glbFuncNameLen = 255;
  std::filesystem::remove(Path());
  Map map("BENCH", Path().c_str(), eRpoDefault);
  Fill(map, static_cast<int>(state.range(0)));
  for (auto _ : state)
    if (!Save(map)) state.SkipWithError("save");
  state.counters["functions"] = static_cast<double>(map.functionMap.Count());
  state.counters["fileMiB"] = static_cast<double>(std::filesystem::file_size(Path())) / (1 << 20);
}

void BM_LoadMap(benchmark::State& state) {
  if (!symTab) symTab = new tSymTab();
  glbFuncNameLen = 255;
  std::filesystem::remove(Path());
  {
    Map map("BENCH", Path().c_str(), eRpoDefault);
    Fill(map, static_cast<int>(state.range(0)));
    if (!Save(map)) state.SkipWithError("save");
  }
  int loaded = 0;
  for (auto _ : state) {
    Map map("BENCH", Path().c_str(), eRpoDefault);
    tString err;
    if (!map.OpenApo(0, 0, err, 0, 0) || !map.ReadIndex(err, 0) || !map.load(nullptr, 1, 1))
      state.SkipWithError("load");
    loaded = map.functionMap.Count();
  }
  state.counters["functions"] = loaded;
}

BENCHMARK(BM_SaveMap)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMap)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
