// NorelDebugBridge: a one-shot command against an application server, or the
// debug adapter on standard input and output.
#include <exception>
#include <iostream>

#include "bridge/bridge_log.h"
#include "bridge/run_bridge.h"

int main(int argc, char** argv) {
  quorin::initLogging();
  quorin::logFileInfo("Start NorelDebugBridge");
  try {
    quorin::runBridge(argc, argv);
  } catch (const std::exception& e) {
    // A failure nothing below could handle (the password cipher, the shell):
    // reported, and the run ends without its end line.
    quorin::logFileError(e.what());
    std::cerr << "NorelDebugBridge: " << e.what() << std::endl;
    return 1;
  }
  quorin::logFileInfo("End NorelDebugBridge");
  return 0;
}
