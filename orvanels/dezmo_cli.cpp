#include "orvanels/dezmo_cli.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "orvanels/notification_manager.h"

bool dezmoCli::parseCliArguments(const std::string& arguments) {
  std::istringstream words(arguments);
  std::string word;
  while (words >> word) {
    size_t equals = word.find('=');
    if (equals != std::string::npos)
      parameters_[word.substr(0, equals)] = word.substr(equals + 1);
    else if (actions_.empty())
      actions_.push_back(word);
    else
      throw std::invalid_argument("Invalid argument " + word + ".");
  }
  return true;
}

bool dezmoCli::readScript(const std::string& path) {
  std::ifstream file(path);
  if (!std::filesystem::is_regular_file(path) || !file) throw std::runtime_error("Cannot read script " + path + ".");
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::string action;
    if (words >> action) actions_.push_back(action);
  }
  return true;
}

int dezmoCli::process() {
  int failed = 0;
  for (const std::string& action : actions_) {
    logErrorMessage("Action " + action + " is not available.");
    ++failed;
  }
  return failed == 0 ? 0 : 1;
}
