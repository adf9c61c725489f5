// Runs the preprocessor entry over a temporary source folder.
#pragma once

#include <string>
#include <vector>

#include "compiler/preprocessor/preprocessor.h"
#include "pre_fixture.h"

struct EntryResult {
  int code;
  std::string out;
  std::string err;
};

// The folder's standard header brings the "?" command.
class EntryFixture : public PreFixture {
 protected:
  void SetUp() override;

  // Preprocessor with "@Eenv @Ddir" in front of args.
  EntryResult Call(const std::vector<std::string>& args, bool writeFiles = false, const char* text = nullptr);
  // Preprocessor with exactly these arguments.
  EntryResult CallRaw(const std::vector<std::string>& args, bool writeFiles = false, const char* text = nullptr);
  // The names in the folder (one level), sorted.
  std::vector<std::string> Listing(const std::string& folder = "") const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
};
