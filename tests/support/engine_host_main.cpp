// Runs one function of a Norel source file through the engine test host:
//   norel_engine_host [--reloaded] <source file> <function> [numbers...]
// With --reloaded the program is saved and read back before it runs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/engine_host.h"

int main(int argc, char** argv) {
  const bool reloaded = argc > 1 && strcmp(argv[1], "--reloaded") == 0;
  if (reloaded) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    fprintf(stderr, "usage: norel_engine_host [--reloaded] <source file> <function> [numbers...]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<double> args;
  for (int i = 3; i < argc; ++i) args.push_back(strtod(argv[i], nullptr));
  EngineHost host(reloaded);
  printf("%s\n", host.Run(text.str(), argv[1], argv[2], args).c_str());
  return 0;
}
