// The RPO file: storing and loading N compiled programs (objects per
// second), and the file's size after K rounds of replacements that outgrow
// their blocks, then after Pack and a full build.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/repository/apofile.h"
#include "lib_base/symtab.h"
#include "vm/server/initglbs.h"

namespace {

std::string Folder() {
  static const std::string folder = [] {
    const auto path = std::filesystem::temp_directory_path() / ("norel_bench_rpo_" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return folder;
}

// A program-like object of about `size` bytes, different per number.
std::string Program(int number, int size) {
  std::string s = "FUNCTION F" + std::to_string(number) + "()\n";
  while (static_cast<int>(s.size()) < size) s += "  nTotal := nTotal + " + std::to_string(number * 7 + s.size()) + "\n";
  s.resize(static_cast<size_t>(size));
  return s;
}

bool Open(tApoFile& file, const std::string& path) {
  tString error;
  return file.Open(path.c_str(), false) && file.ReadIndex(error);
}

void BM_StoreAndLoad(benchmark::State& state) {
  if (!symTab) symTab = new tSymTab();
  const int count = static_cast<int>(state.range(0));
  std::vector<std::string> programs;
  for (int i = 0; i < count; ++i) programs.push_back(Program(i, 2000 + i % 3000));
  const std::string path = Folder() + "/store.rpo";
  for (auto _ : state) {
    std::filesystem::remove(path);
    {
      tApoFile file(eRpoStatusNone, eRpoDefault);
      if (!Open(file, path) || !file.StartBuild(1)) state.SkipWithError("open");
      for (int i = 0; i < count; ++i)
        file.WriteApo(("PRG" + std::to_string(i) + ".GDW").c_str(), 0, BUILD_FULL, eBinProgram, 0,
                      static_cast<int>(programs[static_cast<size_t>(i)].size()), 0,
                      programs[static_cast<size_t>(i)].data());
      if (!file.EndBuild()) state.SkipWithError("build");
    }
    tApoFile file(eRpoStatusNone, eRpoDefault);
    if (!Open(file, path)) state.SkipWithError("read");
    std::string buffer;
    for (int i = 0; i < count; ++i) {
      const std::string name = "PRG" + std::to_string(i) + ".GDW";
      int size = 0;
      file.GetApoInfo(name.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, &size, nullptr);
      buffer.resize(static_cast<size_t>(size));
      file.ReadApo(name.c_str(), size, buffer.data(), nullptr);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * count * 2);
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_StoreAndLoad)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// 200 objects; each round replaces 20 of them with a version 200 bytes
// longer, so every replaced block becomes a free region.
void BM_GrownReplacements(benchmark::State& state) {
  if (!symTab) symTab = new tSymTab();
  const int rounds = static_cast<int>(state.range(0));
  const std::string path = Folder() + "/grow.rpo";
  double grown = 0, packed = 0;
  for (auto _ : state) {
    std::filesystem::remove(path);
    {
      tApoFile file(eRpoStatusNone, eRpoDefault);
      Open(file, path);
      file.StartBuild(1);
      for (int i = 0; i < 200; ++i) {
        std::string p = Program(i, 1000);
        file.WriteApo(("PRG" + std::to_string(i)).c_str(), 0, BUILD_FULL, eBinProgram, 0, 1000, 0, p.data());
      }
      file.EndBuild();
    }
    for (int round = 1; round <= rounds; ++round) {
      tApoFile file(eRpoStatusNone, eRpoDefault);
      Open(file, path);
      file.StartBuild(0);
      for (int k = 0; k < 20; ++k) {
        const int i = (round * 20 + k) % 200;
        std::string p = Program(i * 1000 + round, 1000 + 200 * round);
        file.WriteApo(("PRG" + std::to_string(i)).c_str(), 0, BUILD_FULL, eBinProgram, 0,
                      static_cast<int>(p.size()), 0, p.data());
      }
      file.EndBuild();
    }
    grown = static_cast<double>(std::filesystem::file_size(path));
    {
      tApoFile file(eRpoStatusNone, eRpoDefault);
      Open(file, path);
      file.StartBuild(1);
      file.Pack();
      file.EndBuild();
    }
    packed = static_cast<double>(std::filesystem::file_size(path));
  }
  state.counters["bytes_after_rounds"] = grown;
  state.counters["bytes_after_pack"] = packed;
}
BENCHMARK(BM_GrownReplacements)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
