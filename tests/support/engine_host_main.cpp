// Runs one function of a Norel source file through the engine test host:
//   norel_engine_host <source file> <function> [numbers...]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/engine_host.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s <source file> <function> [numbers...]\n", argv[0]);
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
  EngineHost host;
  printf("%s\n", host.Run(text.str(), argv[1], argv[2], args).c_str());
  return 0;
}
