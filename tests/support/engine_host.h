// The engine test host: compiles a Norel text and runs one of its functions
// as a server would, printing what came out.
#pragma once

#include <string>
#include <vector>

class EngineHost {
 public:
  EngineHost();
  ~EngineHost();
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  // Compiles `source` under `sourceName` (".gdw" or ".yelk" decides the
  // dialect) and runs `function` with the numeric arguments. The result:
  // warnings as lines, then the value as text (arrays as {e1, e2}),
  // "error <code>: <description>" for a run-time error the program did not
  // handle, or "compile error <line>:<column> <message>".
  std::string Run(const std::string& source, const std::string& sourceName, const std::string& function,
                  const std::vector<double>& args = {});

 private:
  struct State;
  State* state;
};
