// A server session of the bridge, built from its own copy of the settings.
// Placeholder: the server protocol client replaces it; until then every operation records "not available yet".
#pragma once

#include <string>

#include "bridge/environment_info.h"
#include "bridge/operations/compile_messages.h"

namespace quorin {

class QuorinConnectionManager {
 public:
  QuorinConnectionManager(const EnvironmentInfo& settings, bool totals);
  virtual ~QuorinConnectionManager() = default;

  // The server's INI text; empty after recording why there is none.
  std::string getIni();
  std::string printMessages() const;
  std::string runTestByFile(const std::string& source);
  std::string runTestCase(const std::string& testCase, bool coverage);

 protected:
  // Records "<what> is not available yet." under "NOSOURCE".
  void recordNotAvailable(const std::string& what);
  // Records it and writes the messages document to standard output.
  void reportNotAvailable(const std::string& what);

  EnvironmentInfo settings_;
  bool totals_;
  CompileMessages messages_;
};

}  // namespace quorin
