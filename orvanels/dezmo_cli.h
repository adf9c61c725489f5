// The command-line client that the "cli", "qbpre" and "dezmo-cli" modes run.
#pragma once

#include <map>
#include <string>
#include <vector>

// Stand-in until the command-line client brings its actions: it reads its
// input and knows no action yet, so every requested action fails.
class dezmoCli {
 public:
  // "action key=value key=value ..."; throws std::invalid_argument for a
  // second word without "=".
  bool parseCliArguments(const std::string& arguments);
  // One action per non-blank line (its first word); throws
  // std::runtime_error when the file cannot be read.
  bool readScript(const std::string& path);
  // 0 when every requested action succeeded.
  int process();

 private:
  std::vector<std::string> actions_;
  std::map<std::string, std::string> parameters_;
};
