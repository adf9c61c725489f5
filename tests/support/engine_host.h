// The engine test host: compiles a Norel text and runs one of its functions
// as a server would, printing what came out.
#pragma once

#include <string>
#include <vector>

class EngineHost {
 public:
  // With `reloaded`, each compiled program is saved through the
  // compiled-object stream and read back into a fresh application (load-time
  // rewrites on) before it runs.
  explicit EngineHost(bool reloaded = false);
  ~EngineHost();
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  // Compiles `source` under `sourceName` (".gdw" or ".yelk" decides the
  // dialect) and runs `function` with the numeric arguments. The result:
  // warnings as lines, then the value as text (arrays as {e1, e2}),
  // "error <code>: <description>" for a run-time error the program did not
  // handle, "unhandled BREAK <value>" (or THROW) for one that no sequence or
  // TRY took, "assertion <file>:<line> <message>" for an engine assertion
  // that left the run, or "compile error <line>:<column> <message>".
  std::string Run(const std::string& source, const std::string& sourceName, const std::string& function,
                  const std::vector<double>& args = {});

 private:
  struct State;
  State* state;
};
