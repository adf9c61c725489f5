// A temporary source folder (holding an empty "std.ch") and helpers that run
// the directive engine over it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "compiler/norelpre/norelpre16.h"
#include "test_hooks.h"

struct PreResult {
  std::string out;
  std::string err;
};

class PreFixture : public HookedTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file below the folder (creating its subfolders).
  void Write(const std::string& name, const std::string& text);
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  const std::string& Dir() const { return dir_; }

  // Runs the front over folder/file with the given engine arguments.
  PreResult Run(const std::string& file, const std::vector<std::string>& args = {});
  // Writes the text as main.prw and runs the front over it.
  PreResult RunText(const std::string& text, const std::vector<std::string>& args = {});
  // The output line of `statement` after the directive lines `rules` (the
  // statement stands inside a function); the error text when the run fails.
  std::string Rewrite(const std::string& rules, const std::string& statement);
  // Runs the front over an in-memory text.
  PreResult RunMemory(const std::string& text, const std::vector<std::string>& args = {});

  // The engine of the last run (kept for the tests that look inside).
  std::unique_ptr<precomp::NorelPre16> engine;

 private:
  std::string dir_;
};
