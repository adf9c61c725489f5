// Shared pieces of the mail tests: a temporary folder the codecs write their
// "QB" and "QB_" files into (TMPDIR points there for the test), memory
// sources, boundary masking, golden files and the Python helper scripts.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lib_base/datasource.h"
#include "test_hooks.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace mailtest {

inline std::unique_ptr<tMemDatasource> Source(const std::string& bytes) {
  return std::make_unique<tMemDatasource>(bytes.data(), static_cast<unsigned>(bytes.size()));
}

// Everything a memory source holds.
inline std::string Bytes(tMemDatasource& source) {
  std::string out(source.Size(), '\0');
  if (!out.empty()) source.Read(out.data(), static_cast<unsigned>(out.size()), 0);
  return out;
}

inline std::string Str(const tString& text) { return std::string(text.Str(), static_cast<size_t>(text.Len())); }

// Boundaries carry the time and random characters: each becomes "<BOUNDARY>".
inline std::string Masked(const std::string& text) {
  static const std::regex boundary("Mark=_[A-Za-z0-9+]{23}");
  return std::regex_replace(text, boundary, "<BOUNDARY>");
}

inline std::string Fixture(const std::string& name) { return std::string(NOREL_NET_FIXTURES) + "/mail/" + name; }

// Compares with a golden file; NOREL_UPDATE_GOLDEN=1 rewrites the file
// instead (review every diff it makes).
inline void ExpectGolden(const std::string& name, const std::string& actual) {
  if (getenv("NOREL_UPDATE_GOLDEN")) {
    std::ofstream(Fixture(name), std::ios::binary) << actual;
    return;
  }
  EXPECT_EQ(actual, testsupport::ReadFile(Fixture(name))) << "golden file " << name;
}

inline std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out.empty() ? "-" : out;
}

inline std::string Unhex(const std::string& text) {
  if (text == "-") return "";
  std::string out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return out;
}

// A memory target that takes `budget` more bytes and then fails: a write
// beyond the budget is cut short, and once nothing is left it fails outright
// (-1, as a file does).
class ShortTarget : public tMemDatasource {
 public:
  explicit ShortTarget(long budget) : budget(budget) {}
  unsigned Write(const void* src, unsigned n, int offset = -1) override {
    if (budget <= 0 && n > 0) return static_cast<unsigned>(-1);
    const unsigned take = static_cast<unsigned>(std::min<long>(n, budget));
    budget -= take;
    return tMemDatasource::Write(src, take, offset);
  }
  long budget;
};

// The tab-separated fields of each output line.
inline std::vector<std::vector<std::string>> Records(const std::string& output) {
  std::vector<std::vector<std::string>> records;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    if (!fields.empty()) records.push_back(fields);
  }
  return records;
}

// Runs one of the helper scripts with Debian's python3 and returns its
// standard output; the test fails when the script does not end with 0.
inline std::string RunPython(const std::string& script, const std::string& input = "") {
  using namespace std::chrono_literals;
  // -B: no bytecode files beside the scripts.
  testsupport::ChildProcess child("/usr/bin/python3", std::vector<std::string>{"-B", Fixture(script)});
  child.Write(input);
  child.CloseStdin();
  std::string out = child.ReadStdoutToEnd(60s);
  const auto status = child.WaitExit(60s);
  EXPECT_EQ(status, 0) << script << ": " << child.Stderr();
  return out;
}

// A test whose temporary folder is a fresh folder of its own.
class MailTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    const char* old = getenv("TMPDIR");
    hadTmpDir = old != nullptr;
    if (old) oldTmpDir = old;
    setenv("TMPDIR", temp.path().c_str(), 1);
  }
  void TearDown() override {
    if (hadTmpDir)
      setenv("TMPDIR", oldTmpDir.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

  // The temporary files named by the prefix and six characters.
  std::vector<std::string> TempFiles(const std::string& prefix) const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(temp.path().c_str())) {
      while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
      }
      closedir(dir);
    }
    return names;
  }

  testsupport::TempDir temp;   // where the codecs' temporary files go
  testsupport::TempDir files;  // the test's own files

 private:
  bool hadTmpDir = false;
  std::string oldTmpDir;
};

}  // namespace mailtest
