#include "entry_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "tests/support/files.h"

void EntryFixture::SetUp() {
  PreFixture::SetUp();
  Write("std.ch", "#command ? [<list,...>] => QOut(<list>)\n");
}

EntryResult EntryFixture::Call(const std::vector<std::string>& args, bool writeFiles, const char* text) {
  std::vector<std::string> all{"@Eenv", "@Dfolder"};
  all.insert(all.end(), args.begin(), args.end());
  return CallRaw(all, writeFiles, text);
}

EntryResult EntryFixture::CallRaw(const std::vector<std::string>& args, bool writeFiles, const char* text) {
  std::vector<const char*> argv{"qbpre"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  tString err("untouched"), out("untouched");
  const int code = qbpre::Preprocessor(static_cast<int>(argv.size()), argv.data(), err, out, writeFiles, nullptr, text);
  return {code, std::string(out.Str(), static_cast<size_t>(out.Len())),
          std::string(err.Str(), static_cast<size_t>(err.Len()))};
}

std::vector<std::string> EntryFixture::Listing(const std::string& folder) const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? Dir() : Path(folder)))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string EntryFixture::Read(const std::string& name) const {
  return testsupport::ReadFile(Path(name));
}

bool EntryFixture::Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
