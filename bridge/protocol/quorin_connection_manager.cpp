#include "bridge/protocol/quorin_connection_manager.h"

#include <iostream>

namespace quorin {

QuorinConnectionManager::QuorinConnectionManager(const EnvironmentInfo& settings, bool totals)
    : settings_(settings), totals_(totals) {}

void QuorinConnectionManager::recordNotAvailable(const std::string& what) {
  messages_.add("NOSOURCE", {-1, 0, 0, what + " is not available yet.", ""});
}

void QuorinConnectionManager::reportNotAvailable(const std::string& what) {
  recordNotAvailable(what);
  std::cout << printMessages();
}

std::string QuorinConnectionManager::getIni() {
  recordNotAvailable("Reading the server INI");
  return {};
}

std::string QuorinConnectionManager::printMessages() const { return messages_.toJson(); }

std::string QuorinConnectionManager::runTestByFile(const std::string&) {
  recordNotAvailable("Running unit tests");
  return printMessages();
}

std::string QuorinConnectionManager::runTestCase(const std::string&, bool) {
  recordNotAvailable("Running unit tests");
  return printMessages();
}

}  // namespace quorin
