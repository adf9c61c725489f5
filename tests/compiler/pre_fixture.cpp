#include "pre_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

std::string Str(const tString& s) { return std::string(s.Str(), static_cast<size_t>(s.Len())); }

}  // namespace

void PreFixture::SetUp() {
  HookedTest::SetUp();
  // The folder name must hold none of the engine's argument markers ("/n", "-d"...).
  char pattern[] = "/tmp/T9XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
  Write("std.ch", "");
}

void PreFixture::TearDown() {
  engine.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void PreFixture::Write(const std::string& name, const std::string& text) {
  const std::filesystem::path path = Path(name);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

PreResult PreFixture::Run(const std::string& file, const std::vector<std::string>& args) {
  engine = std::make_unique<precomp::NorelPre16>();
  tAutoArray<tString> list;
  list.Add(new tString(("-F" + Path(file)).c_str()));
  for (const std::string& a : args) list.Add(new tString(a.c_str()));
  engine->Init(list, 1);
  tString out, err;
  engine->doIt(out, err);
  return {Str(out), Str(err)};
}

PreResult PreFixture::RunText(const std::string& text, const std::vector<std::string>& args) {
  Write("main.prw", text);
  return Run("main.prw", args);
}

PreResult PreFixture::RunMemory(const std::string& text, const std::vector<std::string>& args) {
  engine = std::make_unique<precomp::NorelPre16>();
  tAutoArray<tString> list;
  list.Add(new tString(("-F" + Path("memory.prw")).c_str()));
  list.Add(new tString(("/I" + Dir()).c_str()));
  for (const std::string& a : args) list.Add(new tString(a.c_str()));
  engine->Init(list, 1);
  engine->memText = text.c_str();
  tString out, err;
  engine->doIt(out, err);
  return {Str(out), Str(err)};
}

std::string PreFixture::Rewrite(const std::string& rules, const std::string& statement) {
  const PreResult r = RunText(rules + "\nFUNCTION Main()\n" + statement + "\nRETURN NIL\n");
  if (!r.err.empty()) return r.err;
  // The statement's line is the one before "RETURN NIL".
  const size_t end = r.out.rfind("\nRETURN NIL");
  const size_t start = r.out.rfind('\n', end - 1);
  return r.out.substr(start + 1, end - start - 1);
}
