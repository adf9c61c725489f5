// Placeholder entry until the option parser lands: only --version answers.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-v")) {
      std::printf("DEZMO-LS 1.2.30\n");
      return 0;
    }
  }
  std::fprintf(stderr, "Select execution mode. Mode: language-server|cli|qbpre|dezmo-cli|dezmoCli.\n");
  return 255;
}
