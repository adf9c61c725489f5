// Runs one function through the engine test host:
//   norel_engine_host_run [--reloaded] <source file> <function> [numbers...]
// compiles the source and runs the function; with --reloaded the program is
// saved and read back before it runs;
//   norel_engine_host_run --stored <server INI> <environment> <program> <function> [numbers...]
// loads the program stored in the environment's repositories and runs the function.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/engine_host.h"

namespace {
std::vector<double> Numbers(int argc, char** argv, int first) {
  std::vector<double> args;
  for (int i = first; i < argc; ++i) args.push_back(strtod(argv[i], nullptr));
  return args;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--stored") == 0) {
    if (argc < 6) {
      fprintf(stderr, "usage: %s --stored <server INI> <environment> <program> <function> [numbers...]\n", argv[0]);
      return 2;
    }
    EngineHost host(EngineHost::Repository{argv[2], argv[3]});
    printf("%s\n", host.RunStored(argv[4], argv[5], Numbers(argc, argv, 6)).c_str());
    return 0;
  }
  const bool reloaded = argc > 1 && strcmp(argv[1], "--reloaded") == 0;
  if (reloaded) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    fprintf(stderr, "usage: norel_engine_host_run [--reloaded] <source file> <function> [numbers...]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  EngineHost host(reloaded);
  printf("%s\n", host.Run(text.str(), argv[1], argv[2], Numbers(argc, argv, 3)).c_str());
  return 0;
}
